#pragma once

// Look-ups that run many times (a holiday for every day a term looks at, a
// debtor by document, the next free code) without paying for it each time.
//
// On a Firebird connection (QIBASE) each statement text is prepared once per
// connection and kept, and runs in a read-only, read-committed transaction.
// Such a transaction writes nothing to the database when it starts or ends
// (the engine counts it committed from the start), so a look-up costs no
// commit write, and being read committed it sees everything other desks
// committed before it ran: nothing is cached between runs. Where the
// program's own Firebird client entry points are in use (see
// keepLookupTransactions), the connection keeps that transaction between
// runs; elsewhere each run starts and commits one.
//
// A look-up never sees what the caller's own open transaction wrote: inside
// a write transaction use a QSqlQuery on that transaction instead. On
// another driver, or when the connection is not open, the statement runs
// through QSqlQuery as usual.
//
// Parameters are "?" placeholders bound in order: QString (text), int and
// qlonglong (integers), double, QDate (a timestamp at midnight), QDateTime,
// and a null QVariant (null). Columns come back as QtSql gives them (texts
// as QString, INTEGER as int, BIGINT and COUNT as qlonglong, DOUBLE as
// double, TIMESTAMP as QDateTime, DATE as QDate); a null column is an
// invalid QVariant. Blob columns are not read (they come back null).
//
// Failures raise platform::Error with the server's message.

#include "platform/data/dberror.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

namespace platform {

// All rows of the statement, each a list of column values; `maxRows` > 0
// stops after that many rows.
QList<QVariantList> lookupRows(const QSqlDatabase &connection, const QString &sql, const QVariantList &params = {},
                               int maxRows = 0);

// The same rows read through QtSql on the connection, in whatever
// transaction it has open (a look-up inside a save sees what the save
// wrote); the statement is prepared for this run only. Failures raise
// platform::Error with `errorText` of the error.
QList<QVariantList> queryRows(const QSqlDatabase &connection, const QString &sql, const QVariantList &params = {},
                              int maxRows = 0, QString (*errorText)(const QSqlError &) = dbErrorText);

// The first row, or nothing when the statement gives none.
std::optional<QVariantList> lookupFirstRow(const QSqlDatabase &connection, const QString &sql,
                                           const QVariantList &params = {});

// Once the program's own Firebird client entry points are in use (they call
// this at the first attach), the look-ups of a connection keep their
// read-only, read-committed transaction open between runs instead of
// starting and committing one for each: the engine counts such a
// transaction committed from the start, so keeping it holds back no garbage
// collection and every statement still reads what was committed when it
// ran. The detach entry point ends it first (lookupsDetaching).
void keepLookupTransactions();
// Ends the look-up transaction kept on an attachment that is about to be
// detached (`handle` is the client's database handle).
void lookupsDetaching(unsigned int handle);

// The statements kept prepared for a connection (for tests).
int preparedLookupCount(const QSqlDatabase &connection);

// While one lives, the look-ups on its connection share one read-only,
// read-committed transaction (started by the first of them, committed when
// the scope ends, unless the connection keeps it anyway) instead of taking
// one each: for a routine that looks up many rows in a row, as the days of a
// term. Each look-up still reads what was committed when it ran. Scopes nest.
class LookupScope {
public:
    explicit LookupScope(const QSqlDatabase &connection);
    ~LookupScope();
    LookupScope(const LookupScope &) = delete;
    LookupScope &operator=(const LookupScope &) = delete;

private:
    QString m_connection;
};

} // namespace platform

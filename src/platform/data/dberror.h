#pragma once

// What kind of failure a database error stands for. Several desks write to
// one database: a write that met another desk's transaction (update
// conflict, deadlock, lock conflict), a unique key that refused a row, or a
// user the database refuses a right to is told apart from every other
// failure here, in one place, so callers can retry by themselves where that
// is safe and show a clear message otherwise.

#include "platform/text/error.h"

#include <QString>

class QSqlError;

namespace platform {

enum class DbFailure {
    Other,        // any other failure: the engine's text is the message
    Conflict,     // another transaction changed or locked the same rows
    DuplicateKey, // a primary or unique key refused the row
    NoPermission, // the user lacks a right (on a table, a generator, or to change the database)
    Referenced,   // rows of other tables refer to the row (or to a row that is missing)
    LockTimeout,  // another transaction held a row this one waited for, longer than the wait allows
    ConnectionLost, // the server stopped answering (stopped, restarted, out of reach) or ended
                    // the connection: what its open transaction wrote is not written
};

// Seeing a failure of kind ConnectionLost also notes the connection lost
// (platform/data/lost_connection.h).
DbFailure classifyDbError(const QSqlError &error);
// The same for an engine message alone (the look-ups read the client's
// status vector, not a QSqlError).
DbFailure classifyDbText(const QString &text, int sqlCode = 0);

// The engine's text of an error (the driver's text when the engine gave none).
QString dbErrorText(const QSqlError &error);

// The right a NoPermission failure names, as the engine names it: e.g.
// "USAGE", "GENERATOR", "GEN_MOVIMENTO_SEQUENCIAL". A refused change of the
// database's structure (creating a table or an index) names no object: its
// fields are empty.
struct MissingRight {
    QString right;      // SELECT, INSERT, UPDATE, DELETE, USAGE, EXECUTE...
    QString objectType; // TABLE, GENERATOR, PROCEDURE...
    QString objectName;
};
MissingRight missingRight(const QSqlError &error);
// The right in words, e.g. "uso (USAGE) do gerador GEN_MOVIMENTO_SEQUENCIAL",
// "inclusão (INSERT) na tabela OPERACOES"; a right naming no object reads
// "criar tabelas e índices no banco de dados".
QString describeRight(const MissingRight &right);

// The unique key a DuplicateKey failure names ("PK_OPERACOES",
// "IX_MOVIMENTO_NOSSO_NUMERO"); empty when the text names none.
QString duplicateKeyName(const QSqlError &error);

// A database failure that keeps its kind. The message is what the user reads.
class DbError : public Error {
public:
    DbError(const QString &message, DbFailure kind) : Error(message), m_kind(kind) {}
    DbFailure kind() const noexcept { return m_kind; }

private:
    DbFailure m_kind;
};

// The message shown for a conflict with another desk; `what` names what
// could not be written ("o título 601", "a operação"), may be empty.
QString conflictMessage(const QString &what);

// The message shown when another desk or program held what could not be
// written for longer than a write waits for it.
QString lockTimeoutMessage();

// What was being done when the connection was lost.
enum class LostWork {
    Reading,  // nothing was being written
    NotSaved, // a write whose transaction had not been committed: nothing of it was written
    Unknown,  // a write whose commit got no answer: the data set asks the database
              // whether it was made before it writes again (SqlClientDataSet)
    Unconfirmed, // a write whose commit got no answer, which the user checks
};
// The message of a lost connection: the server is not answering, what
// became of what was being written, and that the program connects again by
// itself at the next action.
QString lostConnectionMessage(LostWork work = LostWork::Reading);

// What the user reads of a database error: a conflict with another desk, a
// record held too long by another desk or program, a right the user lacks,
// a lost connection and a database open read-only in Portuguese; any other
// failure in the engine's text.
QString userMessage(const QSqlError &error);

} // namespace platform

/*
 * Runs small read-only look-up queries through the engine's native client API, using the native
 * handle of an open QIBASE connection, and through QSqlQuery when there is no such handle.
 * Statements are prepared once per SQL text and connection and kept in a global table of
 * Attachment records keyed by connection name, under a recursive mutex since other threads look up
 * and detach too. Each run binds the parameters into native buffers, executes in a read-only
 * transaction, fetches up to a row limit and turns each column into a QVariant. A live
 * LookupScope, or keepLookupTransactions, makes successive look-ups share one transaction instead
 * of one per run. lookupsDetaching ends that transaction and drops the statements of a handle that
 * is going away, and a connection whose handle changed has its statements forgotten.
 */
#include "platform/data/lookup.h"

#include "platform/data/dberror.h"
#include "platform/data/lost_connection.h"
#include "platform/text/error.h"

#include <algorithm>
#include <QDateTime>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <ibase.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// ---------------------------------------------------------------- native side

// The transaction every look-up runs in: read only, read committed (the
// newest committed version of each row), no waiting on locks.
char g_tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};

// The dialect passed to every prepare, describe, execute and fetch call.
constexpr unsigned short Dialect = SQL_DIALECT_V6;

// The engine's message, one line per status entry.
QString statusText(const ISC_STATUS *status)
{
    QStringList lines;
    char buffer[1024];
    const ISC_STATUS *p = status;
    // fb_interpret advances p past the entry it formats and returns 0 after the last, so each pass
    // adds one message of at most 1024 bytes.
    while (fb_interpret(buffer, sizeof buffer, &p))
        lines << QString::fromUtf8(buffer);
    return lines.join(u'\n');
}

bool failed(const ISC_STATUS *status)
{
    // A status vector holds an error when its first slot is 1 and its second, the error code, is
    // not zero.
    return status[0] == 1 && status[1] != 0;
}

// The failure of a call: a lost connection as such (and noted), any other
// with the engine's message.
[[noreturn]] void raise(const ISC_STATUS *status)
{
    const QString text = statusText(status);
    // The kind is chosen from the message text and the SQLCODE; a lost connection is reported with
    // the shared lost-connection message instead of the engine's.
    const DbFailure kind = classifyDbText(text, int(isc_sqlcode(status)));
    throw DbError(kind == DbFailure::ConnectionLost ? lostConnectionMessage() : text, kind);
}

struct XsqldaDeleter {
    // The descriptors come from calloc, so they are released with free.
    void operator()(XSQLDA *p) const { std::free(p); }
};
using Xsqlda = std::unique_ptr<XSQLDA, XsqldaDeleter>;

Xsqlda newXsqlda(int vars)
{
    // At least one slot is allocated; calloc leaves sqld at 0 until the engine describes into it.
    const int n = vars < 1 ? 1 : vars;
    auto *p = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(n)));
    p->version = SQLDA_VERSION1;
    p->sqln = short(n);
    return Xsqlda(p);
}

// One statement kept prepared, with its buffers.
struct Statement {
    // Native statement handle; 0 until allocated.
    isc_stmt_handle handle = 0;
    Xsqlda in;
    Xsqlda out;
    // One buffer per parameter, filled anew by bind on every run.
    std::vector<std::vector<char>> inData;
    std::vector<short> inNull;
    // One buffer per output column, sized once when the statement is prepared.
    std::vector<std::vector<char>> outData;
    std::vector<short> outNull;
    // True when the statement returns columns, so run fetches from it.
    bool select = false;
};

struct Attachment {
    isc_db_handle db = 0;
    // Keyed by the exact SQL text, so texts differing only in spacing are prepared separately.
    QHash<QString, std::shared_ptr<Statement>> statements;
    int scopes = 0;              // LookupScopes alive
    isc_tr_handle shared = 0;    // their transaction, once a look-up started it
};

// Ends the transaction the scopes of an attachment shared.
void endShared(Attachment &a)
{
    if (a.shared) {
        ISC_STATUS_ARRAY status;
        // A read-only transaction changes nothing, so commit only ends it; if that fails it is
        // rolled back, and either way the handle is cleared so the next look-up starts a new one.
        isc_commit_transaction(status, &a.shared);
        if (failed(status))
            isc_rollback_transaction(status, &a.shared);
        a.shared = 0;
    }
}

// Whether look-up transactions are kept between runs (keepLookupTransactions).
std::atomic<bool> g_keep{false};

// Guards the attachments: desks in other threads look up and detach too.
std::recursive_mutex g_lock;

QHash<QString, Attachment> &attachments()
{
    // Created on first use; every access is made under g_lock.
    static QHash<QString, Attachment> all;
    return all;
}

// The native handle of an open QIBASE connection (0 when it has none).
isc_db_handle nativeHandle(const QSqlDatabase &connection)
{
    // 0 for a closed connection or another driver, which sends lookupRows to queryRows.
    if (!connection.isOpen() || !connection.driver() || connection.driverName() != QLatin1String("QIBASE"))
        return 0;
    const QVariant handle = connection.driver()->handle();
    // The handle's size is checked before its bytes are read as a native database handle.
    if (!handle.isValid() || handle.metaType().sizeOf() != int(sizeof(isc_db_handle)))
        return 0;
    return *static_cast<const isc_db_handle *>(handle.constData());
}

// Three cases: a shared transaction already running is borrowed and never ended here; an empty
// shared slot gets a new transaction that stays open after this object goes; without a slot the
// transaction is this object's own, committed by commit() or rolled back on destruction.
class Transaction {
public:
    explicit Transaction(isc_db_handle &db, isc_tr_handle *shared = nullptr)
    {
        if (shared && *shared) {
            m_shared = shared;
            return;
        }
        ISC_STATUS_ARRAY status;
        // The new transaction is written straight into the shared slot when one is given, so later
        // look-ups find it there.
        isc_tr_handle &handle = shared ? *shared : m_handle;
        isc_start_transaction(status, &handle, 1, &db, static_cast<unsigned short>(sizeof g_tpb), g_tpb);
        if (failed(status))
            raise(status);
        m_shared = shared; // started for the scope: it ends with the scope
    }
    ~Transaction()
    {
        // Only an own transaction that was never committed remains, for example after an
        // exception; a shared one leaves m_handle at 0.
        if (m_handle) {
            ISC_STATUS_ARRAY status;
            isc_rollback_transaction(status, &m_handle);
        }
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    isc_tr_handle *handle() { return m_shared ? m_shared : &m_handle; }
    void commit()
    {
        // Borrowed or newly shared transactions stay open for later look-ups.
        if (m_shared)
            return;
        ISC_STATUS_ARRAY status;
        isc_commit_transaction(status, &m_handle);
        if (failed(status))
            raise(status);
        m_handle = 0;
    }

private:
    isc_tr_handle m_handle = 0;
    isc_tr_handle *m_shared = nullptr;
};

void describeOutput(Statement &s, ISC_STATUS *status)
{
    // Prepare describes into 16 slots; when the statement has more columns, for example 20, the
    // descriptor is grown to 20 and described again.
    if (s.out->sqld > s.out->sqln) {
        s.out = newXsqlda(s.out->sqld);
        isc_dsql_describe(status, &s.handle, Dialect, s.out.get());
        if (failed(status))
            raise(status);
    }
    const int n = s.out->sqld;
    s.outData.assign(size_t(n), {});
    s.outNull.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        XSQLVAR &v = s.out->sqlvar[i];
        const int type = v.sqltype & ~1;
        size_t size = size_t(v.sqllen);
        // A VARYING value starts with a 2-byte length: a column of sqllen 30 gets 30 + 2 + 1 = 33
        // bytes.
        if (type == SQL_VARYING)
            size += sizeof(short);
        s.outData[size_t(i)].assign(size + 1, 0);
        v.sqldata = s.outData[size_t(i)].data();
        v.sqlind = &s.outNull[size_t(i)];
        // Setting the nullable bit on every column makes the engine always fill sqlind, which
        // column() reads.
        v.sqltype = short(type | 1);
    }
}

std::shared_ptr<Statement> prepare(isc_db_handle &db, const QString &sql)
{
    auto s = std::make_shared<Statement>();
    ISC_STATUS_ARRAY status;
    // Allocation failing raises before the try, when there is nothing to drop yet.
    isc_dsql_allocate_statement(status, &db, &s->handle);
    if (failed(status))
        raise(status);
    try {
        // Preparing needs a transaction; a short own one is used and committed once both
        // descriptions are done.
        Transaction tr(db);
        s->out = newXsqlda(16);
        const QByteArray text = sql.toUtf8();
        isc_dsql_prepare(status, tr.handle(), &s->handle, 0, text.constData(), Dialect, s->out.get());
        if (failed(status))
            raise(status);
        describeOutput(*s, status);
        // For example an UPDATE without output columns is not a select, and run skips fetching.
        s->select = s->out->sqld > 0;
        s->in = newXsqlda(16);
        isc_dsql_describe_bind(status, &s->handle, Dialect, s->in.get());
        if (failed(status))
            raise(status);
        // Parameters are grown the same way as columns when there are more than 16.
        if (s->in->sqld > s->in->sqln) {
            s->in = newXsqlda(s->in->sqld);
            isc_dsql_describe_bind(status, &s->handle, Dialect, s->in.get());
            if (failed(status))
                raise(status);
        }
        s->inData.assign(size_t(s->in->sqld), {});
        s->inNull.assign(size_t(s->in->sqld), 0);
        tr.commit();
    } catch (...) {
        // Any failure after allocation drops the native statement before rethrowing, so no
        // half-prepared statement is kept.
        isc_dsql_free_statement(status, &s->handle, DSQL_drop);
        throw;
    }
    return s;
}

ISC_TIMESTAMP timestampOf(const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    // The date and time are encoded as given, with no time-zone conversion.
    struct tm parts {};
    parts.tm_year = d.year() - 1900;
    parts.tm_mon = d.month() - 1;
    parts.tm_mday = d.day();
    parts.tm_hour = t.hour();
    parts.tm_min = t.minute();
    parts.tm_sec = t.second();
    ISC_TIMESTAMP stamp;
    isc_encode_timestamp(&parts, &stamp);
    // The time is counted in tenths of milliseconds, so 250 ms adds 2500.
    stamp.timestamp_time += ISC_TIME(t.msec()) * 10;
    return stamp;
}

template <typename T>
void put(std::vector<char> &buffer, const T &value)
{
    // The buffer is resized to exactly the value's size and the raw bytes copied in.
    buffer.resize(sizeof(T));
    std::memcpy(buffer.data(), &value, sizeof(T));
}

void bind(Statement &s, const QVariantList &params)
{
    const int n = s.in->sqld;
    // The count must match the described parameters exactly; for example 2 values for 3 markers is
    // refused before anything runs.
    if (params.size() != n)
        throw Error(QStringLiteral("Parameter count mismatch: %1 given, %2 expected").arg(params.size()).arg(n));
    for (int i = 0; i < n; ++i) {
        XSQLVAR &v = s.in->sqlvar[i];
        std::vector<char> &buffer = s.inData[size_t(i)];
        const QVariant &value = params.at(i);
        short &null = s.inNull[size_t(i)];
        // Each parameter's type and length are rewritten from the value's own type, replacing what
        // the engine described.
        v.sqlind = &null;
        v.sqlscale = 0;
        null = 0;
        switch (value.isNull() ? QMetaType::UnknownType : value.metaType().id()) {
        case QMetaType::UnknownType:
            // A null is sent as a typed INT64 with indicator -1, so the slot still has a type and
            // a buffer.
            null = -1;
            put(buffer, qint64(0));
            v.sqltype = SQL_INT64 | 1;
            v.sqllen = sizeof(qint64);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Bool:
            // Integers and bools go as 64-bit integers: true becomes 1.
            put(buffer, qint64(value.toLongLong()));
            v.sqltype = SQL_INT64 | 1;
            v.sqllen = sizeof(qint64);
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            put(buffer, value.toDouble());
            v.sqltype = SQL_DOUBLE | 1;
            v.sqllen = sizeof(double);
            break;
        case QMetaType::QDate:
            // A date is sent as a timestamp at midnight of that day.
            put(buffer, timestampOf(value.toDate().startOfDay()));
            v.sqltype = SQL_TIMESTAMP | 1;
            v.sqllen = sizeof(ISC_TIMESTAMP);
            break;
        case QMetaType::QDateTime:
            put(buffer, timestampOf(value.toDateTime()));
            v.sqltype = SQL_TIMESTAMP | 1;
            v.sqllen = sizeof(ISC_TIMESTAMP);
            break;
        default: {
            const QByteArray text = value.toString().toUtf8();
            // The text length must fit the short length field; longer text is refused.
            if (text.size() > 32765)
                throw Error(QStringLiteral("Parameter too long"));
            // An empty text still points at a buffer: the engine refuses a
            // parameter without data.
            buffer.resize(size_t(std::max<qsizetype>(text.size(), 1)));
            std::memcpy(buffer.data(), text.constData(), size_t(text.size()));
            v.sqltype = SQL_TEXT | 1;
            v.sqllen = short(text.size());
            break;
        }
        }
        // Set last because resizing the buffer above may move its data.
        v.sqldata = buffer.data();
    }
}

QVariant column(const XSQLVAR &v)
{
    // A negative indicator is a null column and gives an invalid QVariant.
    if (v.sqlind && *v.sqlind < 0)
        return QVariant();
    const char *data = v.sqldata;
    auto scaled = [&v](qint64 raw) -> QVariant {
        // For example scale 2 and raw 5 give 500; scale -2 and raw 12345 give 123.45 as a double.
        if (v.sqlscale >= 0)
            return v.sqlscale == 0 ? QVariant(raw) : QVariant(raw * qint64(std::pow(10, v.sqlscale)));
        double value = double(raw);
        for (int i = 0; i < -v.sqlscale; ++i)
            value /= 10;
        return value;
    };
    switch (v.sqltype & ~1) {
    case SQL_VARYING: {
        short length;
        std::memcpy(&length, data, sizeof length);
        return QString::fromUtf8(data + sizeof(short), length);
    }
    case SQL_TEXT:
        // The whole declared length is returned, so the padding of a fixed-length column is kept.
        return QString::fromUtf8(data, v.sqllen);
    case SQL_SHORT: {
        short x;
        std::memcpy(&x, data, sizeof x);
        return v.sqlscale == 0 ? QVariant(int(x)) : scaled(x);
    }
    case SQL_LONG: {
        ISC_LONG x;
        std::memcpy(&x, data, sizeof x);
        return v.sqlscale == 0 ? QVariant(int(x)) : scaled(x);
    }
    case SQL_INT64: {
        ISC_INT64 x;
        std::memcpy(&x, data, sizeof x);
        return v.sqlscale == 0 ? QVariant(qlonglong(x)) : scaled(x);
    }
    case SQL_FLOAT: {
        float x;
        std::memcpy(&x, data, sizeof x);
        return double(x);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double x;
        std::memcpy(&x, data, sizeof x);
        return x;
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP stamp;
        std::memcpy(&stamp, data, sizeof stamp);
        struct tm parts {};
        isc_decode_timestamp(&stamp, &parts);
        // For example 2500 ten-thousandths of a second give 250 ms.
        const int msec = int((stamp.timestamp_time % 10000) / 10);
        return QDateTime(QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday),
                         QTime(parts.tm_hour, parts.tm_min, parts.tm_sec, msec));
    }
    case SQL_TYPE_DATE: {
        ISC_DATE date;
        std::memcpy(&date, data, sizeof date);
        struct tm parts {};
        isc_decode_sql_date(&date, &parts);
        return QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    }
    case SQL_TYPE_TIME: {
        ISC_TIME time;
        std::memcpy(&time, data, sizeof time);
        struct tm parts {};
        isc_decode_sql_time(&time, &parts);
        return QTime(parts.tm_hour, parts.tm_min, parts.tm_sec, int((time % 10000) / 10));
    }
    case SQL_BOOLEAN:
        return bool(*data);
    // Any other type, blobs included, gives an invalid QVariant.
    default:
        return QVariant();
    }
}

// Runs a prepared statement; false when its handle has gone stale (the
// connection was closed and opened again) and it must be prepared anew.
bool run(isc_db_handle &db, Statement &s, const QVariantList &params, int maxRows, QList<QVariantList> &rows,
         isc_tr_handle *shared)
{
    bind(s, params);
    ISC_STATUS_ARRAY status;
    // Borrows or starts the shared transaction when a slot is given, otherwise runs in an own one.
    Transaction tr(db, shared);
    // No input descriptor is passed when the statement has no parameters.
    isc_dsql_execute(status, tr.handle(), &s.handle, Dialect, s.in->sqld > 0 ? s.in.get() : nullptr);
    if (failed(status)) {
        // A stale handle gives false without raising; an own transaction is rolled back by
        // Transaction's destructor.
        if (status[1] == isc_bad_stmt_handle || status[1] == isc_bad_req_handle)
            return false;
        raise(status);
    }
    if (s.select) {
        // maxRows 0 or less means no limit.
        while (maxRows <= 0 || rows.size() < maxRows) {
            const ISC_STATUS fetched = isc_dsql_fetch(status, &s.handle, Dialect, s.out.get());
            // A fetch returns 100 when the cursor has no more rows.
            if (fetched == 100)
                break;
            if (failed(status)) {
                ISC_STATUS_ARRAY ignored;
                // The cursor is closed before raising so the kept statement can be executed again;
                // the status of the close is ignored.
                isc_dsql_free_statement(ignored, &s.handle, DSQL_close);
                raise(status);
            }
            QVariantList row;
            row.reserve(s.out->sqld);
            for (int i = 0; i < s.out->sqld; ++i)
                row << column(s.out->sqlvar[i]);
            rows << row;
        }
        // The cursor is closed also when maxRows stopped the fetch early, since a kept statement
        // cannot be executed while its cursor is open.
        isc_dsql_free_statement(status, &s.handle, DSQL_close);
        if (failed(status))
            raise(status);
    }
    // Does nothing for a shared transaction, which stays open for later look-ups.
    tr.commit();
    return true;
}

Attachment &attachmentOf(const QSqlDatabase &connection, isc_db_handle db)
{
    auto &all = attachments();
    // Statements of connections gone or reopened went with their
    // attachment: only our buffers are left to forget.
    for (auto it = all.begin(); it != all.end();) {
        // An entry without scopes is dropped when its connection now has another native handle.
        // For this connection the given handle is compared: if connection "A" was reopened, its
        // old entry goes and a new empty one is made below.
        if (it->scopes == 0
            && (it.key() == connection.connectionName()
                    ? it->db != db
                    : nativeHandle(QSqlDatabase::database(it.key(), false)) != it->db))
            it = all.erase(it);
        else
            ++it;
    }
    // Creates the entry when the connection has none yet.
    Attachment &a = all[connection.connectionName()];
    if (a.db != db) { // reopened under a scope: its statements went with the old attachment
        a.statements.clear();
        a.shared = 0;
        a.db = db;
    }
    return a;
}

} // namespace

QList<QVariantList> queryRows(const QSqlDatabase &connection, const QString &sql, const QVariantList &params,
                              int maxRows, QString (*errorText)(const QSqlError &))
{
    QSqlQuery query(connection);
    query.setForwardOnly(true);
    // The fallback path for connections without a native handle; errorText turns the driver's
    // error into the message thrown.
    if (!query.prepare(sql))
        throw Error(errorText(query.lastError()));
    for (const QVariant &p : params)
        query.addBindValue(p.metaType().id() == QMetaType::QDate ? QVariant(p.toDate().startOfDay()) : p);
    if (!query.exec())
        throw Error(errorText(query.lastError()));
    QList<QVariantList> rows;
    while ((maxRows <= 0 || rows.size() < maxRows) && query.next()) {
        QVariantList row;
        for (int i = 0; i < query.record().count(); ++i)
            row << (query.isNull(i) ? QVariant() : query.value(i));
        rows << row;
    }
    return rows;
}

QList<QVariantList> lookupRows(const QSqlDatabase &connection, const QString &sql, const QVariantList &params,
                               int maxRows)
{
    // Reconnecting first makes the native handle read below the current one.
    reconnectIfLost(connection);
    isc_db_handle db = nativeHandle(connection);
    if (!db)
        return queryRows(connection, sql, params, maxRows);
    std::lock_guard guard(g_lock);
    Attachment &a = attachmentOf(connection, db);
    // Runs share the attachment's transaction while a LookupScope lives or transactions are kept;
    // otherwise each run has its own.
    const bool shared = a.scopes > 0 || g_keep;
    try {
        // The first attempt uses the kept statement; if its handle was stale it is removed and the
        // second attempt prepares it anew.
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::shared_ptr<Statement> s = a.statements.value(sql);
            if (!s) {
                s = prepare(a.db, sql);
                a.statements.insert(sql, s);
            }
            QList<QVariantList> rows;
            if (run(a.db, *s, params, maxRows, rows, shared ? &a.shared : nullptr))
                return rows;
            a.statements.remove(sql);
        }
    } catch (...) {
        // A kept transaction that failed is not trusted again.
        if (a.scopes == 0 && a.shared) {
            ISC_STATUS_ARRAY status;
            isc_rollback_transaction(status, &a.shared);
            a.shared = 0;
        }
        throw;
    }
    // Reached only when both attempts found the handle stale.
    throw Error(QStringLiteral("invalid statement handle"));
}

std::optional<QVariantList> lookupFirstRow(const QSqlDatabase &connection, const QString &sql,
                                           const QVariantList &params)
{
    // A limit of 1 stops the fetch after the first row; no row gives std::nullopt.
    const QList<QVariantList> rows = lookupRows(connection, sql, params, 1);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

LookupScope::LookupScope(const QSqlDatabase &connection) : m_connection(connection.connectionName())
{
    std::lock_guard guard(g_lock);
    // Creates the entry when absent, with no handle yet; the first look-up under the scope fills
    // it in.
    ++attachments()[m_connection].scopes;
}

LookupScope::~LookupScope()
{
    std::lock_guard guard(g_lock);
    auto it = attachments().find(m_connection);
    // Only the last scope ends the shared transaction, and none does while transactions are kept.
    if (it == attachments().end() || --it->scopes > 0 || g_keep)
        return;
    // The transaction is ended only while the connection still has the same handle; a handle
    // already gone is only forgotten.
    if (it->db && nativeHandle(QSqlDatabase::database(m_connection, false)) == it->db)
        endShared(*it);
    it->shared = 0;
}

void keepLookupTransactions()
{
    // Nothing here turns it off again: from then on look-ups share a transaction even without a
    // scope, and scopes leave it open.
    g_keep = true;
}

void lookupsDetaching(unsigned int handle)
{
    std::lock_guard guard(g_lock);
    for (Attachment &a : attachments()) {
        // Every attachment on that handle is released, whatever its connection name.
        if (a.db != isc_db_handle(handle))
            continue;
        endShared(a);
        // Its statements go with it (also when the server is gone and the
        // calls fail): a connection opened again prepares them anew.
        for (const std::shared_ptr<Statement> &s : std::as_const(a.statements)) {
            ISC_STATUS_ARRAY status;
            isc_dsql_free_statement(status, &s->handle, DSQL_drop);
        }
        a.statements.clear();
        // With its handle at 0, the next look-up on a reopened connection sees a different handle
        // in attachmentOf and starts afresh.
        a.db = 0;
    }
}

int preparedLookupCount(const QSqlDatabase &connection)
{
    std::lock_guard guard(g_lock);
    const auto it = attachments().constFind(connection.connectionName());
    // 0 when the connection has no entry or its handle changed since its statements were prepared.
    return it == attachments().constEnd() || it->db != nativeHandle(connection) ? 0 : int(it->statements.size());
}

} // namespace platform

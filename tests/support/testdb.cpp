/*
 * Gives each test a private copy of a template database, opened through Qt's QIBASE driver either
 * embedded or through a Firebird server chosen by environment variables. The constructor copies
 * the template into a temporary folder, sets its permissions and picks the database name. open()
 * then registers the main connection, while anotherConnection() and restrictedUser() add
 * connections and users that the destructor removes. Throughout, a server is in use exactly when
 * m_databaseName differs from m_path. exec(), rows() and value() run SQL on the main connection.
 */
#include "testdb.h"

#include "platform/data/embedded_engine.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QUuid>
#include <stdexcept>

QString TestDb::templatePath()
{
    const QByteArray env = qgetenv("FACTORING_TEMPLATE_DB");
    if (env.isEmpty())
        throw std::runtime_error("FACTORING_TEMPLATE_DB is not set (run the test through ctest)");
    return QString::fromLocal8Bit(env);
}

QString TestDb::server()
{
    return qEnvironmentVariable("FACTORING_TEST_SERVER");
}

namespace {

QString serverFolder()
{
    const QString dir = qEnvironmentVariable("FACTORING_TEST_SERVER_DIR");
    if (dir.isEmpty())
        throw std::runtime_error("FACTORING_TEST_SERVER is set without FACTORING_TEST_SERVER_DIR");
    // QTemporaryDir replaces the trailing XXXXXX with random characters, so tests running side by
    // side get folders of their own.
    return dir + QStringLiteral("/testdb-XXXXXX");
}

void prepareProcess()
{
    // Set only when unset, so a user given by the environment wins.
    if (qEnvironmentVariableIsEmpty("ISC_USER"))
        qputenv("ISC_USER", "SYSDBA");
    // Before the first connection of the process, as the program does.
    platform::PrepareSharedEmbeddedEngine();
}

} // namespace

TestDb::TestDb(const QString &connectionName)
    : m_dir(server().isEmpty() ? QTemporaryDir() : QTemporaryDir(serverFolder()))
{
    prepareProcess();
    if (!m_dir.isValid())
        throw std::runtime_error("cannot make the test database's folder");
    m_path = m_dir.filePath(QStringLiteral("test.fdb"));
    if (!QFile::copy(templatePath(), m_path))
        throw std::runtime_error("cannot copy the template database");
    auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup;
    if (!server().isEmpty()) {
        // The server runs as its own user: the folder and the file are its too.
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                                | QFile::WriteOther | QFile::ExeOther);
        permissions |= QFile::ReadOther | QFile::WriteOther;
        // For example, server() "db/3050" and path "/tmp/t/test.fdb" give
        // "db/3050:/tmp/t/test.fdb".
        m_databaseName = server() + u':' + m_path;
    } else {
        m_databaseName = m_path;
    }
    QFile::setPermissions(m_path, permissions);
    open(connectionName);
}

TestDb::TestDb(const Existing &existing)
{
    prepareProcess();
    m_databaseName = existing.databaseName;
    const int colon = m_databaseName.indexOf(u':');
    // colon > 1 keeps a drive-letter path such as "C:/t.fdb" (colon at 1) whole, while
    // "db/3050:/tmp/t.fdb" (colon at 7) yields "/tmp/t.fdb".
    m_path = colon > 1 ? m_databaseName.mid(colon + 1) : m_databaseName;
    open(QString());
}

QSqlDatabase TestDb::addConnection(const QString &name) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
    db.setDatabaseName(m_databaseName);
    db.setUserName(QStringLiteral("SYSDBA"));
    // Only server connections get a password; embedded ones are the case where the name equals the
    // path.
    if (m_databaseName != m_path)
        db.setPassword(qEnvironmentVariable("ISC_PASSWORD"));
    return db;
}

void TestDb::open(const QString &connectionName)
{
    // A unique name keeps several TestDbs in one process from replacing each other's registration,
    // since addDatabase under an existing name replaces that connection.
    m_name = connectionName.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : connectionName;
    QSqlDatabase db = addConnection(m_name);
    if (!db.open())
        throw std::runtime_error(("cannot open the test database: " + db.lastError().text()).toStdString());
    if (m_databaseName != m_path) {
        // Through the server indeed, not by the embedded engine.
        QSqlQuery q(db);
        // NETWORK_PROTOCOL is NULL for an attachment not made over a network, so a non-null value
        // shows the server was used.
        if (!q.exec(QStringLiteral("select rdb$get_context('SYSTEM', 'NETWORK_PROTOCOL') from rdb$database"))
            || !q.next() || q.value(0).isNull())
            throw std::runtime_error("the test database was not opened through the server");
    }
}

QSqlDatabase TestDb::anotherConnection(const QString &name)
{
    const QString other = name.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : name;
    QSqlDatabase db = addConnection(other);
    if (!db.open())
        throw std::runtime_error(("cannot open a second connection: " + db.lastError().text()).toStdString());
    // Remembered so the destructor can close and remove this connection.
    m_others << other;
    return db;
}

TestDb::User TestDb::restrictedUser()
{
    // Id128 gives 32 hex digits; the first 10, uppercased, make a name such as
    // "BALCAO_1A2B3C4D5E".
    const QString id = QUuid::createUuid().toString(QUuid::Id128).left(10).toUpper();
    User user{QStringLiteral("BALCAO_") + id, QString()};
    if (m_databaseName != m_path) {
        // The password is the first 8 of those digits in lower case, e.g. "1a2b3c4d"; embedded, no
        // user is created and none is recorded for dropping.
        user.password = id.left(8).toLower();
        exec(QStringLiteral("CREATE USER %1 PASSWORD '%2'").arg(user.name, user.password));
        m_users << user.name;
    }
    return user;
}

TestDb::~TestDb()
{
    // Users are dropped while the main connection is still open; a failed DROP is ignored.
    for (const QString &user : std::as_const(m_users)) {
        QSqlQuery q(connection());
        q.exec(QStringLiteral("DROP USER %1").arg(user));
    }
    for (const QString &other : std::as_const(m_others)) {
        {
            // The inner block ends this QSqlDatabase copy before removeDatabase, which warns when
            // a copy of the connection is still alive.
            QSqlDatabase db = QSqlDatabase::database(other, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(other);
    }
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase TestDb::connection() const
{
    // Passing false returns the registered connection without trying to open it.
    return QSqlDatabase::database(m_name, false);
}

void TestDb::exec(const QString &sql) const
{
    QSqlDatabase db = connection();
    QSqlQuery q(db);
    // QFAIL marks the test failed and returns from exec() only, so the calling test function goes
    // on after this call.
    if (!q.exec(sql))
        QFAIL(qPrintable(QStringLiteral("%1\n%2").arg(sql, q.lastError().text())));
}

QList<QVariantList> TestDb::rows(const QString &sql) const
{
    QList<QVariantList> out;
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    // Unlike exec(), a failing query only warns, and the test sees an empty list.
    if (!q.exec(sql)) {
        qWarning("%s\n%s", qPrintable(sql), qPrintable(q.lastError().text()));
        return out;
    }
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}

QVariant TestDb::value(const QString &sql) const
{
    const auto r = rows(sql);
    // An empty result and a row without columns both give an invalid QVariant.
    return r.isEmpty() || r.first().isEmpty() ? QVariant() : r.first().first();
}

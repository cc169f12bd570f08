#include "testdb.h"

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

TestDb::TestDb(const QString &connectionName)
{
    if (qEnvironmentVariableIsEmpty("ISC_USER"))
        qputenv("ISC_USER", "SYSDBA");
    m_path = m_dir.filePath(QStringLiteral("test.fdb"));
    if (!QFile::copy(templatePath(), m_path))
        throw std::runtime_error("cannot copy the template database");
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    m_name = connectionName.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : connectionName;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_name);
    db.setDatabaseName(m_path);
    db.setUserName(QStringLiteral("SYSDBA"));
    if (!db.open())
        throw std::runtime_error(("cannot open the test database: " + db.lastError().text()).toStdString());
}

QSqlDatabase TestDb::anotherConnection(const QString &name)
{
    const QString other = name.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : name;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), other);
    db.setDatabaseName(m_path);
    db.setUserName(QStringLiteral("SYSDBA"));
    if (!db.open())
        throw std::runtime_error(("cannot open a second connection: " + db.lastError().text()).toStdString());
    m_others << other;
    return db;
}

TestDb::~TestDb()
{
    for (const QString &other : std::as_const(m_others)) {
        {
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
    return QSqlDatabase::database(m_name, false);
}

void TestDb::exec(const QString &sql) const
{
    QSqlDatabase db = connection();
    QSqlQuery q(db);
    if (!q.exec(sql))
        QFAIL(qPrintable(QStringLiteral("%1\n%2").arg(sql, q.lastError().text())));
}

QList<QVariantList> TestDb::rows(const QString &sql) const
{
    QList<QVariantList> out;
    QSqlQuery q(connection());
    q.setForwardOnly(true);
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
    return r.isEmpty() || r.first().isEmpty() ? QVariant() : r.first().first();
}

/*
 * Builds a small database for tests by writing an SQL script into a temporary folder and running
 * isql-fb on it, then gives out its name, password and a plain UTF8 connection. The constructor
 * sets the database name only after isql exits with code 0, so valid() stays false after any
 * failed step, and referencia() and bytesGravados() are meant for a valid object. bytesGravados
 * reads a stored text back one octet at a time through SQL.
 */
#include "banco_antigo.h"

#include "testdb.h"

#include <QDebug>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>

namespace {

// With no server set, the folder goes where QTemporaryDir puts it by default; otherwise it goes
// under FACTORING_TEST_SERVER_DIR, and QTemporaryDir replaces XXXXXX with a unique suffix.
QTemporaryDir pasta()
{
    if (TestDb::server().isEmpty())
        return QTemporaryDir();
    return QTemporaryDir(qEnvironmentVariable("FACTORING_TEST_SERVER_DIR") + "/antigo-XXXXXX");
}

} // namespace

BancoAntigo::BancoAntigo(const QByteArray &characterSet) : m_dir(pasta())
{
    if (!m_dir.isValid())
        return;
    const QString path = m_dir.filePath("antigo.fdb");
    // With a server the host and a colon come before the path, so a server srv and a path
    // /t/antigo.fdb give srv:/t/antigo.fdb.
    const QString name = TestDb::server().isEmpty() ? path : TestDb::server() + ':' + path;
    // The server runs as its own user.
    if (!TestDb::server().isEmpty())
        QFile::setPermissions(m_dir.path(), QFile::Permissions(0x7777));
    const QString script = m_dir.filePath("antigo.sql");
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write("CREATE DATABASE '" + name.toUtf8() + "' DEFAULT CHARACTER SET " + characterSet + ";\n"
               "CREATE TABLE SACADOS (CODIGO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), ESTADO CHAR(12),"
               " OBS BLOB SUB_TYPE TEXT);\n"
               "INSERT INTO SACADOS VALUES (1, 'JOS\xC9 DA CONCEI\xC7\xC3O', 'S\xC3O PAULO', 'Observa\xE7\xE3o');\n"
               "COMMIT;\n");
    file.close();
    QProcess isql;
    // -ch WIN1252 makes isql send the script's literals as WIN1252 text, whatever character set
    // the database is created with.
    QStringList args{"-q", "-b", "-ch", "WIN1252", "-user", "SYSDBA"};
    if (!TestDb::server().isEmpty())
        args << "-password" << password();
    isql.start("isql-fb", args << "-i" << script);
    // A timeout or a nonzero exit leaves m_databaseName empty, so the object stays invalid, and
    // isql's output is logged as the reason.
    if (!isql.waitForFinished(60000) || isql.exitCode() != 0) {
        qWarning() << isql.readAllStandardOutput() << isql.readAllStandardError();
        return;
    }
    m_databaseName = name;
}

QString BancoAntigo::password() const
{
    return TestDb::server().isEmpty() ? QString() : qEnvironmentVariable("ISC_PASSWORD");
}

QSqlDatabase BancoAntigo::referencia(const QString &connectionName) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", connectionName);
    db.setDatabaseName(m_databaseName);
    db.setUserName("SYSDBA");
    db.setPassword(password());
    db.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
    return db;
}

QByteArray bytesGravados(const QSqlDatabase &db, const QString &column, int codigo)
{
    QSqlQuery q(db);
    // Casting to OCTETS keeps the engine from converting the text, so the length and the
    // substrings count bytes, not characters.
    const QString octets = QString("CAST(%1 AS VARCHAR(200) CHARACTER SET OCTETS)").arg(column);
    // A failed query or a missing row gives the marker text <erro> in place of the bytes.
    if (!q.exec(QString("SELECT OCTET_LENGTH(%1) FROM SACADOS WHERE CODIGO = %2").arg(octets).arg(codigo)) || !q.next())
        return "<erro>";
    QByteArray bytes;
    // Runs one query per byte, counting from 1 as SUBSTRING does; a length of zero returns an
    // empty array.
    for (int i = 1, n = q.value(0).toInt(); i <= n; ++i) {
        QSqlQuery b(db);
        b.exec(QString("SELECT ASCII_VAL(SUBSTRING(%1 FROM %2 FOR 1)) FROM SACADOS WHERE CODIGO = %3")
                   .arg(octets)
                   .arg(i)
                   .arg(codigo));
        b.next();
        bytes.append(char(b.value(0).toInt()));
    }
    return bytes;
}

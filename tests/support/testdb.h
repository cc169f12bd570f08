#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>

// A fresh copy of the template database in its own temporary folder, with an
// open connection. Each test case makes one, so tests never share state.
//
// Embedded by default, with the engine in the mode that lets several
// programs of the machine share the file (platform/data/embedded_engine.h).
// With FACTORING_TEST_SERVER set ("host/port", e.g. 127.0.0.1/30555) every
// connection goes through that Firebird server instead: the copy is made in
// FACTORING_TEST_SERVER_DIR, a folder the server can read and write, and the
// connections open "host/port:path" as SYSDBA with ISC_PASSWORD.
class TestDb {
public:
    // connectionName: the QSqlDatabase connection name to register
    // (empty = a unique name).
    explicit TestDb(const QString &connectionName = QString());
    // A database another process made: opened as it is, never copied nor
    // removed (the second program of a two-process test).
    struct Existing {
        QString databaseName;
    };
    explicit TestDb(const Existing &existing);
    ~TestDb();
    TestDb(const TestDb &) = delete;
    TestDb &operator=(const TestDb &) = delete;

    QSqlDatabase connection() const;
    // The file on this machine (for the server: as the server sees it).
    QString path() const { return m_path; }
    // What a connection opens: the path, or "host/port:path" on a server.
    QString databaseName() const { return m_databaseName; }
    QString folder() const { return m_dir.path(); }
    QString connectionName() const { return m_name; }

    // Another desk on the same database: a new connection (its own
    // transactions) registered under `name` (empty = a unique name). The
    // TestDb closes and removes it with its own.
    QSqlDatabase anotherConnection(const QString &name = QString());

    // A user of the database with no right on anything until granted one
    // (GRANT ... TO USER name). Embedded, any name logs in without a
    // password; on the test server the user is made with a password of its
    // own and dropped with this TestDb. The name is unique to this TestDb.
    struct User {
        QString name;
        QString password;
    };
    User restrictedUser();

    // Runs one statement in its own transaction; fails the test on error.
    void exec(const QString &sql) const;
    // All rows of a query; each row a list of column values.
    QList<QVariantList> rows(const QString &sql) const;
    // The first column of the first row (invalid QVariant when no row).
    QVariant value(const QString &sql) const;

    static QString templatePath();
    // "host/port" of the server the tests run against; empty: embedded.
    static QString server();

private:
    void open(const QString &connectionName);
    QSqlDatabase addConnection(const QString &name) const;

    QTemporaryDir m_dir;
    QString m_path;
    QString m_databaseName;
    QString m_name;
    QStringList m_others;
    QStringList m_users;
};

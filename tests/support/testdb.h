#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>

// A fresh copy of the template database in its own temporary folder, with an
// open connection. Each test case makes one, so tests never share state.
class TestDb {
public:
    // connectionName: the QSqlDatabase connection name to register
    // (empty = a unique name).
    explicit TestDb(const QString &connectionName = QString());
    ~TestDb();
    TestDb(const TestDb &) = delete;
    TestDb &operator=(const TestDb &) = delete;

    QSqlDatabase connection() const;
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    QString connectionName() const { return m_name; }

    // Another desk on the same database: a new connection (its own
    // transactions) registered under `name` (empty = a unique name). The
    // TestDb closes and removes it with its own.
    QSqlDatabase anotherConnection(const QString &name = QString());

    // Runs one statement in its own transaction; fails the test on error.
    void exec(const QString &sql) const;
    // All rows of a query; each row a list of column values.
    QList<QVariantList> rows(const QString &sql) const;
    // The first column of the first row (invalid QVariant when no row).
    QVariant value(const QString &sql) const;

    static QString templatePath();

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_name;
    QStringList m_others;
};

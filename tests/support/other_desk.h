#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

// Another program on the test's database: the test executable started again
// as a second process, which opens the database it is given (TestDb with
// TestDb::Existing) and does its part step by step as the test tells it
// through its standard input, answering through its standard output. Both
// processes then use the same engine (the shared embedded mode, or the test
// server), as two desks do.
//
// The test file's main is DESKS_TEST_MAIN(TestClass, deskPart), where
//     int deskPart(const QString &role, const QString &databaseName)
// is what the second process runs; it talks with OtherDesk::tell / hear.
class OtherDesk {
public:
    // Starts this executable as "--desk ROLE DATABASE".
    OtherDesk(const QString &role, const QString &databaseName);
    // The same, with the environment the desk starts with.
    OtherDesk(const QString &role, const QString &databaseName, const QProcessEnvironment &environment);
    ~OtherDesk();
    OtherDesk(const OtherDesk &) = delete;
    OtherDesk &operator=(const OtherDesk &) = delete;

    // The next line the desk told; empty when it ended without one.
    QString readLine();
    void writeLine(const QString &line);
    // Waits for the desk to end: its exit code, -1 when it crashed.
    int finish();
    // What it wrote to its standard error (Qt's messages, failed checks).
    QString errors();
    qint64 processId() const { return m_process.processId(); }

    // In the desk's process.
    static void tell(const QString &line);
    static QString hear();

    static bool asked(int argc, char **argv);
    static int run(int argc, char **argv, const std::function<int(const QString &, const QString &)> &part);

private:
    QProcess m_process;
    QString m_errors;
};

#define DESKS_TEST_MAIN(TestObject, deskPart)                                                                         \
    QTEST_MAIN_WRAPPER(TestObject, QTEST_MAIN_SETUP() if (OtherDesk::asked(argc, argv)) return OtherDesk::run(       \
                                       argc, argv, deskPart);)

/*
 * Drives a copy of the test executable as a second process over line-based pipes. On the test
 * side, OtherDesk starts the copy with "--desk", exchanges UTF-8 lines with it and collects its
 * end with finish() and errors(). On the desk side, main checks asked(), run() hands the role and
 * database name to the desk part, and that part talks through tell() and hear(). Patience bounds
 * each blocking wait.
 */
#include "other_desk.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

// Generous: a desk that stops answering has failed, and the test says so
// instead of hanging until CTest's own limit.
constexpr int Patience = 120000;

} // namespace

OtherDesk::OtherDesk(const QString &role, const QString &databaseName)
{
    m_process.setProgram(QCoreApplication::applicationFilePath());
    m_process.setArguments({QStringLiteral("--desk"), role, databaseName});
    m_process.start();
    m_process.waitForStarted(Patience);
}

OtherDesk::OtherDesk(const QString &role, const QString &databaseName, const QProcessEnvironment &environment)
{
    m_process.setProcessEnvironment(environment);
    m_process.setProgram(QCoreApplication::applicationFilePath());
    m_process.setArguments({QStringLiteral("--desk"), role, databaseName});
    m_process.start();
    m_process.waitForStarted(Patience);
}

OtherDesk::~OtherDesk()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(Patience);
    }
}

QString OtherDesk::readLine()
{
    // Waits in rounds until a whole line is buffered, stopping when the process has ended or no
    // data came within Patience.
    while (!m_process.canReadLine()) {
        if (m_process.state() == QProcess::NotRunning || !m_process.waitForReadyRead(Patience))
            break;
    }
    // Without a full line, the partial output left is returned, so a desk that ends mid-line still
    // gives its last text; with nothing left the result is empty.
    if (!m_process.canReadLine())
        return QString::fromUtf8(m_process.readAll()).trimmed();
    return QString::fromUtf8(m_process.readLine()).trimmed();
}

void OtherDesk::writeLine(const QString &line)
{
    m_process.write(line.toUtf8() + '\n');
    m_process.waitForBytesWritten(Patience);
}

int OtherDesk::finish()
{
    // Closing its input makes a desk blocked in hear() get end of input and an empty string, so it
    // can end on its own.
    m_process.closeWriteChannel();
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(Patience))
        return -1;
    // A crash and a timeout both give -1, so a desk part that exits normally with -1 cannot be
    // told from them.
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QString OtherDesk::errors()
{
    // Standard error is drained and appended on each call, so every call returns all the text read
    // so far.
    m_errors += QString::fromLocal8Bit(m_process.readAllStandardError());
    return m_errors;
}

void OtherDesk::tell(const QString &line)
{
    // Flushed at once, or the line could stay in the stdio buffer while the desk blocks in hear()
    // and the test blocks in readLine().
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString OtherDesk::hear()
{
    std::string line;
    if (!std::getline(std::cin, line))
        return QString();
    return QString::fromStdString(line).trimmed();
}

bool OtherDesk::asked(int argc, char **argv)
{
    return argc >= 4 && qstrcmp(argv[1], "--desk") == 0;
}

int OtherDesk::run(int argc, char **argv, const std::function<int(const QString &, const QString &)> &part)
{
    Q_UNUSED(argc);
    return part(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
}

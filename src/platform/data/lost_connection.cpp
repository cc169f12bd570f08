#include "platform/data/lost_connection.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace platform {

namespace {

std::atomic<bool> g_lost{false};
std::atomic<int> g_writes{0};

std::function<void(const QSqlDatabase &)> &reconnectFunction()
{
    static std::function<void(const QSqlDatabase &)> f;
    return f;
}

} // namespace

bool connectionLost()
{
    return g_lost;
}

void setConnectionLost(bool lost)
{
    g_lost = lost;
}

void setReconnect(std::function<void(const QSqlDatabase &)> reconnect)
{
    reconnectFunction() = std::move(reconnect);
}

void reconnectIfLost(const QSqlDatabase &connection)
{
    // The program's connection lives in the GUI thread; other threads (a
    // second desk inside a test) keep connections of their own.
    const QCoreApplication *app = QCoreApplication::instance();
    if (g_lost && g_writes == 0 && app && QThread::currentThread() == app->thread() && reconnectFunction())
        reconnectFunction()(connection);
}

WriteInProgress::WriteInProgress()
{
    ++g_writes;
}

WriteInProgress::~WriteInProgress()
{
    --g_writes;
}

bool WriteInProgress::active()
{
    return g_writes > 0;
}

} // namespace platform

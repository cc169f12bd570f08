/*
 * Runs a second desk's work on its own connection in a worker thread and holds its transaction
 * open. start() opens the connection, runs the work in a transaction on the thread and blocks the
 * caller on `worked` until the work has returned. The thread then runs the ending its constructor
 * chose: either it polls the monitoring tables and commits, or it waits on `released` and rolls
 * back. The thread reaches State through a raw pointer, so State must outlive it; release() and
 * the destructor join the thread first.
 */
#include "held_desk.h"

#include "testdb.h"

#include <QDeadlineTimer>
#include <QSemaphore>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <exception>

struct HeldDesk::State {
    QSqlDatabase desk;
    QSqlDatabase monitor;
    QSemaphore worked;
    QSemaphore released;
    std::atomic<bool> saw{false};
    QString error;       // the work's, written before `worked` is released
    QString commitError; // read once the thread has ended
    std::unique_ptr<QThread> thread;
};

// The desk's thread: its work in a transaction, then `ending` (which ends
// the transaction); returns once the work is done.
void HeldDesk::start(TestDb &db, const std::function<void(QSqlDatabase &)> &work,
                     const std::function<void(State *)> &ending)
{
    m->desk = db.anotherConnection();
    State *s = m.get();
    // The lambda copies both functions, so the caller's function objects need not outlive start().
    m->thread.reset(QThread::create([s, work, ending] {
        s->desk.transaction();
        try {
            work(s->desk);
        } catch (const std::exception &e) {
            s->error = QString::fromUtf8(e.what());
        }
        s->worked.release();
        ending(s);
    }));
    m->thread->start();
    m->worked.acquire();
}

HeldDesk::HeldDesk(TestDb &db, const QString &waitText, const std::function<void(QSqlDatabase &)> &work)
    : m(std::make_unique<State>())
{
    m->monitor = db.anotherConnection();
    start(db, work, [waitText](State *s) {
        const QDeadlineTimer limit(60000);
        // Builds a fresh query each round and repeats it until a statement of another attachment
        // matches or the 60 s pass.
        while (!limit.hasExpired()) {
            QSqlQuery q(s->monitor);
            q.prepare(QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 "
                                     "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SQL_TEXT CONTAINING ?"));
            q.addBindValue(waitText);
            if (q.exec() && q.next() && q.value(0).toInt() > 0) {
                s->saw = true;
                break;
            }
        }
        // Commits whether or not the wait was seen, so the held rows are freed either way.
        if (!s->desk.commit())
            s->commitError = s->desk.lastError().text();
    });
}

HeldDesk::HeldDesk(TestDb &db, const std::function<void(QSqlDatabase &)> &work) : m(std::make_unique<State>())
{
    start(db, work, [](State *s) {
        // Waits up to 60 s for a permit; the result is ignored, so the rollback also follows a
        // timeout.
        s->released.tryAcquire(1, 60000);
        s->desk.rollback();
    });
}

void HeldDesk::release()
{
    m->released.release();
    m->thread->wait();
}

HeldDesk::~HeldDesk()
{
    // Also gives a permit after release() or to a committing desk; that permit stays unused, and
    // wait() on a finished thread returns at once.
    m->released.release();
    m->thread->wait();
    if (!m->commitError.isEmpty())
        qWarning("the other desk could not commit: %s", qPrintable(m->commitError));
}

bool HeldDesk::sawWait() const
{
    return m->saw;
}

QString HeldDesk::error() const
{
    return m->error;
}

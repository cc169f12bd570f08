#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

class TestDb;

// Another desk at the same moment, inside one test: on a connection of its
// own and in a thread of its own, it runs its work in a transaction and
// keeps that transaction open until this desk is seen waiting for it (a
// statement of another connection whose text contains `waitText` running),
// then commits. Bounded: after a minute it commits anyway, and sawWait()
// tells. The constructor returns once the work is done; the destructor
// waits for the commit.
class HeldDesk {
public:
    HeldDesk(TestDb &db, const QString &waitText, const std::function<void(QSqlDatabase &)> &work);
    // A desk that holds what its work held, whoever waits for it (an
    // uncommitted change left open in another program): its transaction
    // stays open until release() or the destructor rolls it back (bounded:
    // after a minute it rolls back anyway).
    HeldDesk(TestDb &db, const std::function<void(QSqlDatabase &)> &work);
    void release();
    ~HeldDesk();
    HeldDesk(const HeldDesk &) = delete;
    HeldDesk &operator=(const HeldDesk &) = delete;

    // Whether it saw this desk waiting before it committed.
    bool sawWait() const;
    // What the work failed with (empty: nothing). A failed commit is
    // told on the test's log by the destructor.
    QString error() const;

private:
    struct State;
    void start(TestDb &db, const std::function<void(QSqlDatabase &)> &work, const std::function<void(State *)> &ending);
    std::unique_ptr<State> m;
};

#pragma once

// A connection whose server stopped answering.
//
// When the server is stopped, restarted or out of reach (or ends the
// connection), every statement on the connection fails from then on, even
// once the server answers again: the connection must be opened anew. The
// failure is seen where database errors are told apart (classifyDbError,
// platform/data/dberror.h), which notes the connection lost. The program
// then connects again at its next action, not in the middle of one: the
// data sets and the look-ups ask for it (reconnectIfLost) before they start
// work on a connection outside any transaction of their own, and so does
// the program's own access to its connection (core/conexao.h), which
// installs how to connect again (setReconnect). Nothing written by a
// transaction of the lost connection was kept by the server, unless its
// commit had been made.

#include <QSqlDatabase>

#include <functional>

namespace platform {

// Whether a lost connection was seen since the last time one was opened
// again. The program has one connection; a lost one is noted for the
// process.
bool connectionLost();
void setConnectionLost(bool lost);

// How the program connects again (core installs it): called with the
// connection about to be used, only while it is noted lost and no write of
// the data layer is under way (WriteInProgress).
void setReconnect(std::function<void(const QSqlDatabase &connection)> reconnect);
// Before work starts on the connection, outside any transaction of the
// caller's own: connects again when the connection was lost. Never raises:
// when the server still does not answer, the work fails as it would have.
void reconnectIfLost(const QSqlDatabase &connection);

// While one lives a transaction of the data layer is open (ApplyUpdates'
// own): the connection is not opened again under it, which would leave
// the rest of its statements outside any transaction.
class WriteInProgress {
public:
    WriteInProgress();
    ~WriteInProgress();
    WriteInProgress(const WriteInProgress &) = delete;
    WriteInProgress &operator=(const WriteInProgress &) = delete;
    static bool active();
};

} // namespace platform

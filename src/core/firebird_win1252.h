#pragma once

// Windows-1252 connections to the Firebird client.
//
// Qt's QIBASE driver reads and writes every text as UTF-8, whatever
// character set the connection asks for. Older databases kept their texts
// as Windows-1252 bytes in columns of character set NONE, which the server
// hands over untouched: read as UTF-8 they turn into U+FFFD, and a save
// writes UTF-8 bytes among the Windows-1252 ones.
//
// The program therefore stands between the driver and the client library:
// the executable defines the isc_* entry points the driver calls (exported,
// so the driver binds to them), passes each call on to libfbclient and, for
// an attachment opened in WIN1252 (below), converts between UTF-8 on the driver's side
// and Windows-1252 on the server's side: the statement text, the text
// parameters, the text columns fetched, text blobs read and the server's
// messages. Lengths are given to the driver as a UTF-8 connection gives
// them (four bytes a character), so the data layer sees no difference.
// A statement whose text or parameters hold a character Windows-1252 lacks
// is refused before it reaches the server, with a message naming the
// character (the engine's "@1" error), instead of storing "?".
// Every other attachment passes through unchanged. The state kept for an
// attachment is forgotten when it is detached, also when the detach fails
// (a connection the server dropped): the driver forgets the handle either way.

// The same entry points also start the driver's transactions (which it
// starts without parameters, so that they would wait for a record another
// transaction holds for as long as that one lives) with a lock time-out,
// and report a wait that ran out of it as the engine's own "lock time-out
// on wait transaction" (classified as platform::DbFailure::LockTimeout),
// where the engine tells it as a conflict.

#include <chrono>
#include <optional>

namespace firebird {

// The lock time-out of the transactions the driver starts, in seconds
// (30 unless set; at least 2): a statement that waits that long for a
// record another transaction holds fails. The engine counts whole seconds,
// so the wait ends up to a second earlier.
int EsperaBloqueio();
void DefineEsperaBloqueio(int segundos);

// True once the driver has been seen calling through these entry points
// (an attachment opened through them); only then can a WIN1252 connection
// be used. Conecta refuses a NONE or WIN1252 database whose attachment did
// not end up speaking WIN1252.
bool ConversaoWin1252Ativa();

// While one lives, the next attachment opens with the connection character
// set WIN1252 (the driver itself always asks for UTF8):
//
//     { firebird::AberturaWin1252 win1252; connection.open(); }
class AberturaWin1252 {
public:
    AberturaWin1252();
    ~AberturaWin1252();
    AberturaWin1252(const AberturaWin1252 &) = delete;
    AberturaWin1252 &operator=(const AberturaWin1252 &) = delete;
};

// While one lives in a thread, the transactions started in that thread wait
// for a record another transaction holds until `fim` at most (in whole
// seconds, at least 2, never longer than EsperaBloqueio): the attempts of
// one write, repeated when another desk got in its way, share one wait. A
// wait that ends there is told as a time-out, as a whole one is. One made
// inside another ends when the first of the two ends.
class PrazoDeEspera {
public:
    explicit PrazoDeEspera(std::chrono::steady_clock::time_point fim);
    ~PrazoDeEspera();
    PrazoDeEspera(const PrazoDeEspera &) = delete;
    PrazoDeEspera &operator=(const PrazoDeEspera &) = delete;

private:
    std::optional<std::chrono::steady_clock::time_point> m_anterior;
};

// While one lives, the next attachment waits no more than a few seconds for
// the server to answer (the client's own limit is minutes): the program's
// tries to connect again to a server that stopped answering (core/conexao.h).
class EsperaLimitada {
public:
    EsperaLimitada();
    ~EsperaLimitada();
    EsperaLimitada(const EsperaLimitada &) = delete;
    EsperaLimitada &operator=(const EsperaLimitada &) = delete;
};

} // namespace firebird

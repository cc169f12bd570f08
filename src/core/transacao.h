#pragma once

// Transactions on Conexao. Qt cannot tell whether a transaction is active,
// so the system keeps its own flag.

#include <functional>

// How many times a save that other desks keep getting in the way of (a
// record it writes or holds was held at that moment) is written again, by
// itself, before the user is told.
constexpr int kTentativasGravacao = 10;

bool EmTransacao();
// Starts a transaction; raises platform::Error when one is already active
// or the server refuses.
void IniciaTransacao();
// Commits; the flag is cleared whether or not the commit succeeds (the
// transaction is gone either way). Raises platform::Error on failure; a
// connection lost while the commit waited for its answer raises a
// platform::DbError of kind ConnectionLost saying the save may have been
// made and should be looked up before it is made again.
void ConfirmaTransacao();
// Rolls back when a transaction is active; never raises.
void CancelaTransacao();
// The save frame of the entry windows: does nothing and returns false when
// a transaction is already active; otherwise starts one, runs the work and
// commits. On any failure rolls back, shows the failure's own message in an
// error box and returns false. Returns true when the work was committed.
bool ExecutaEmTransacao(const std::function<void()> &work);
// Another connection became Conexao: no transaction of ours is active on it.
void EsqueceTransacao();

// How long, in seconds, a write waits for a record another desk or program
// holds (an uncommitted change, a save under way or hung): 30 unless set.
// Every transaction the program starts waits that long at most for each
// record, then fails with a database error of kind
// platform::DbFailure::LockTimeout; a wait behind a save that ends within
// it goes through. DefineEsperaPorRegistro takes effect for the
// transactions started afterwards (tests set a short wait; at least 2).
int EsperaPorRegistro();
void DefineEsperaPorRegistro(int segundos);

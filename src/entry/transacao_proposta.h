#pragma once

// The save frame of the titles entry windows (the purchase entry and the
// collection-mode entry): one database transaction around the work.
//
// - Another transaction already open on the connection: the user is told
//   that the proposal was not saved, and nothing runs.
// - Otherwise: start, run the work, commit. Any failure rolls back and
//   shows the failure's own message (the database's text for a refused
//   statement) in an error box.
//
// Returns true only when the work ran and was committed.

#include <functional>

bool SalvaPropostaEmTransacao(const std::function<void()> &work);

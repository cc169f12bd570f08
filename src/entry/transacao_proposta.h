#pragma once

// The save frame of the titles entry windows (the purchase entry and the
// collection-mode entry): one database transaction around the work.
//
// - Another transaction already open on the connection: the user is told
//   that the proposal was not saved, and nothing runs.
// - Otherwise: start, run the work, commit. The work draws its operation
//   numbers with ReservaOperacao (core/utils.h): when another desk stored
//   the same number in the meantime, everything is rolled back and the work
//   runs again, by itself, with the next number, and the user is told the
//   number the operation was stored with. Any other failure rolls back and
//   shows the failure's own message in an error box (a conflict with
//   another desk as a Portuguese message).
// - A commit that got no answer is settled by asking the database, now or,
//   while the server does not answer, at the window's next save (`lista`,
//   ExecutaGravacaoNumerada): the list is never stored twice.
//
// Returns true only when the work ran and was committed, or an earlier save
// of the list was found committed; the operations stored are in
// lista.Gravadas().

#include "core/numeracao_operacoes.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace platform {
class DataSet;
} // namespace platform

bool SalvaPropostaEmTransacao(GravacaoDaLista &lista, const std::function<void()> &work);

// What a list holds, row by row and field by field, in a few bytes: two
// lists with the same rows give the same bytes.
QByteArray RetratoDaLista(const platform::DataSet &lista);

// Closing a window whose titles were not saved while nobody is at the screen
// (a signal ends the program): says on standard error that the proposal was
// not saved, with its count of titles and face total (the sum of the list's
// field `campoValor`), naming the assignor when there is one. Does nothing
// when someone is at the screen (who answered the question to save).
void RelataPropostaNaoSalva(platform::DataSet &lista, const QString &campoValor, const QString &cedente);

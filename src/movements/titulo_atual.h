#pragma once

// A title as the database holds it at the moment of a write. Several desks
// settle, extend and edit the same titles: every write that moves a title
// reads it again inside its own transaction, locking its row until the
// transaction ends, and is refused when the title is no longer what the
// list on screen showed. The refusals and the conflicts with another
// desk's transaction name the title, so the user knows what was not
// written and that the list must be searched again.

#include "core/movimento_geral.h"

#include <QString>

namespace movements {

// An amount in whole cents, so that amounts are compared and added exactly
// (0.1 + 0.2 and 0.3 are equal).
qint64 Centavos(double valor);

// How messages name a title: "o título 601", or "o título 601 (nº T-1)"
// when it has a number of its own.
QString NomeTitulo(int nossoNumero, const QString &numTitulo = QString());

// The refusals of a title written since the list was loaded, by another
// desk or by another window of this one (the title editor, a second
// settlement window); `titulo` as NomeTitulo gives it.
QString MensagemTituloAlterado(const QString &titulo);
QString MensagemTituloBaixado(const QString &titulo);
QString MensagemTituloExcluido(const QString &titulo);
// A partial payment larger than the balance another desk left.
QString MensagemSaldoInsuficiente(const QString &titulo, double saldo);

// Reads the title whose `chave` column ("SEQUENCIAL" or "NOSSO_NUMERO")
// equals `valor`, inside the running transaction, and locks its row until
// the transaction ends. Encontrado is false when there is none. With
// `saldoBaixado` (the database has the column, TemSaldoBaixado) it reads
// SALDO_BAIXADO too, and the title's writes set it. A conflict
// with another desk's transaction raises platform::DbError with the
// conflict message naming `titulo`; another failure, the database's text.
TMovimentoGeral LeTituloTravado(const QString &chave, int valor, const QString &titulo, bool saldoBaixado);

// Runs one UPDATE of the title. A conflict raises the conflict message
// naming `titulo`; an update that reaches no row raises
// MensagemTituloExcluido.
void GravaTitulo(const QString &sql, const QString &titulo);

} // namespace movements

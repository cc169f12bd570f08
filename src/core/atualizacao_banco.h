#pragma once

// What the database has of what several desks rely on, and the upgrade that
// brings a database of an older installation up to date (db/upgrade.sql).

#include <QString>

#include <functional>

// Whether the database has the table of operations (OPERACOES).
bool TemTabelaOperacoes();
// Whether the database has a table of this name (in capitals).
bool TemTabela(const QString &tabela);

// Whether the titles (MOVIMENTO_GERAL) have the column SALDO_BAIXADO, the
// balance a settlement took, which undoing it brings back. A database made
// before it and not yet brought up to date (its user may not change it)
// has not: settlements are then written without it and their undo gives
// the title back its whole face value.
bool TemSaldoBaixado();

// Brings a database made by an older installation up to date with what
// several desks rely on (OPERACOES, GUARDA_DOCUMENTOS, the operations stored
// before them registered, the indexes on the debtors' documents, the column
// MOVIMENTO_GERAL.SALDO_BAIXADO, the procedure that holds the records
// titles refer to), as scripts/upgrade-db.sh does and with the
// same statements (db/upgrade.sql), in transactions of its own. Whether the database is up to date is read in
// one statement; an upgrade stopped at any moment (the program killed) is
// finished by the next start, which runs every step again: each step
// changes nothing once done. Returns an empty text when the database is up
// to date, else the warning the start-up shows once: why it could not be
// brought up to date (a right the user lacks, named, or the database's
// reason) and what that leaves unguarded.
QString AtualizaBanco();
// For tests: called with each statement of the upgrade before it runs, so
// that a test can stop the program at a chosen point of the upgrade.
void DefineAcompanhamentoAtualizacao(std::function<void(const QString &comando)> acompanha);

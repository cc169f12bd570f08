#pragma once

// The numbers the database gives a title on insert (SEQUENCIAL,
// NOSSO_NUMERO), drawn from generators by the trigger of MOVIMENTO_GERAL.

#include "platform/data/dberror.h"

#include <QString>

class QSqlError;

// A key the database gives a title on insert (SEQUENCIAL, NOSSO_NUMERO)
// refused the number its generator drew: the generator is behind the titles
// stored (after an import, say). The save's transaction must be rolled back;
// ExecutaGravacaoNumerada then moves the generator past the largest number
// stored and repeats the save by itself.
class NumeroDoTituloOcupado : public platform::DbError {
public:
    NumeroDoTituloOcupado(const QString &message, const QString &gerador, const QString &coluna,
                          const QString &nome)
        : platform::DbError(message, platform::DbFailure::DuplicateKey), Gerador(gerador), Coluna(coluna), Nome(nome)
    {
    }
    QString Gerador;
    QString Coluna;
    QString Nome; // the number in words: "nosso número"
};
// The failure of an insert into MOVIMENTO_GERAL raised as the save should
// see it: NumeroDoTituloOcupado for a generated key refused, else
// platform::Error with MensagemBanco of the error.
[[noreturn]] void FalhaInsercaoTitulo(const QSqlError &error);
// Moves the refused number's generator past the largest number its column
// holds, in one step (never back: another desk may have moved it further
// meanwhile). Raises platform::Error, with the refusal's message, when it
// cannot; and, leaving the generator where it is, when that number is the
// largest an INTEGER holds (2147483647): past it no title could be
// numbered at all. That message names the title holding the number.
void AvancaGerador(const NumeroDoTituloOcupado &ocupado);

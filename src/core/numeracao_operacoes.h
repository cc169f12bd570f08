#pragma once

// Operation (aditivo) numbers, drawn by several desks at once.
//
// Where the database has the table OPERACOES, every save registers its
// operation there, in the transaction that stores its titles and before them: the table's
// key (assignor, number) refuses a number another desk stored meanwhile, and
// the save is then repeated with the next number. A database without the
// table (made before it existed) numbers as before, without that guard.

#include "core/calcula_totais.h"
#include "platform/data/dberror.h"

#include <QString>

#include <functional>
#include <optional>

// One more than the assignor's largest operation (aditivo) number, 1 when it
// has none. The numbers of its titles count, and so do those registered in
// the table of operations (OPERACOES) where the database has it.
int ProximaOperacao(int codigoCedente);
// The assignor's largest operation number, 0 when it has none.
int UltimaOperacao(int codigoCedente);

// The rates an operation was computed with, as its documents use them.
struct TaxasOperacao {
    TaxasProposta Taxas;
    bool PorTitulo = false; // "Por Título": the service fee once per title
};

// Another desk did, while a save ran, what the save must see before it
// writes (took its operation number, held a record its titles refer to):
// the save's transaction must be rolled back and repeated.
class GravacaoARepetir : public platform::DbError {
public:
    using platform::DbError::DbError;
};

// The number drawn for an operation was stored by another desk in the
// meantime.
class OperacaoOcupada : public GravacaoARepetir {
public:
    OperacaoOcupada(const QString &message, int cedente, int numero)
        : GravacaoARepetir(message, platform::DbFailure::DuplicateKey), Cedente(cedente), Numero(numero)
    {
    }
    int Cedente;
    int Numero;
};

// Inside a save's transaction: draws the assignor's next operation number
// and registers the operation with its rates (none: NULL). Returns the
// number; one below 1 is returned as drawn and nothing is registered.
// Raises OperacaoOcupada when another desk holds or stored the number.
int ReservaOperacao(int codigoCedente, const TaxasOperacao *taxas = nullptr);
// The rates registered with an operation; nothing for an operation saved
// without them (before the table existed) or a database without the table.
std::optional<TaxasOperacao> TaxasDaOperacao(int codigoCedente, int numero);

// The save frame of the windows that store numbered operations: as
// ExecutaEmTransacao, but when another desk took a number drawn by
// ReservaOperacao the whole work is rolled back and run again in a fresh
// transaction, by itself, with the next number; so is it when another desk
// held a record its titles refer to (GravacaoARepetir). Once committed, the
// user is told when an operation was stored under another number than the
// one first drawn for it. A title number refused because its generator is
// behind the stored titles (NumeroDoTituloOcupado) moves that generator past
// them and runs the work again, silently.
bool ExecutaGravacaoNumerada(const std::function<void()> &work);

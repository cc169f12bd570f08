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

#include <QByteArray>
#include <QMap>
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

// What became of one window's saves of its list (ExecutaGravacaoNumerada):
// the operations its last save stored, and a save whose commit got no
// answer while the server did not answer either, which its next save
// settles first.
class GravacaoDaLista {
public:
    // `retrato` describes what the window saves (its list, its assignor...):
    // a save left in doubt and found made counts as this list's save only
    // while the list is as it was. None: the list is taken as unchanged.
    explicit GravacaoDaLista(std::function<QByteArray()> retrato = {}) : m_retrato(std::move(retrato)) {}
    // The operations the last save stored, or found stored, by assignor;
    // empty when it stored none (it failed, or the work registered none).
    const QMap<int, int> &Gravadas() const { return m_gravadas; }
    // A save whose commit got no answer is not settled yet.
    bool EmDuvida() const { return m_duvida.has_value(); }

private:
    friend bool ExecutaGravacaoNumerada(const std::function<void()> &work, GravacaoDaLista *lista);
    struct Duvida {
        qint64 transacao = 0;
        QMap<int, int> operacoes;
        bool registradas = false; // in OPERACOES
        QByteArray retrato;
    };
    std::function<QByteArray()> m_retrato;
    QMap<int, int> m_gravadas;
    std::optional<Duvida> m_duvida;
};

// The save frame of the windows that store numbered operations: as
// ExecutaEmTransacao, but when another desk took a number drawn by
// ReservaOperacao the whole work is rolled back and run again in a fresh
// transaction, by itself, with the next number; so is it when another desk
// held a record its titles refer to (GravacaoARepetir), while the attempts
// together have not waited as long as one write waits (EsperaDaGravacao).
// Once committed, the user is told when an operation was stored under
// another number than the one first drawn for it. A title number refused
// because its generator is behind the stored titles (NumeroDoTituloOcupado)
// moves that generator past them and runs the work again, silently.
//
// A commit that got no answer (the connection lost at that moment) is
// asked of the database at once, connecting again when the server answers:
// made, the save counts as made (returns true, the user told); not made,
// the user is told nothing was saved. While the server does not answer,
// `lista` keeps the doubt and its next save asks first: made, that save
// stores nothing again and counts as made (when the list is as it was;
// otherwise the user is told and it returns false); not made, it saves.
// Without a `lista` the user is told the save may have been made. The
// operations a save registered tell whether it was made (see the .cpp).
bool ExecutaGravacaoNumerada(const std::function<void()> &work, GravacaoDaLista *lista = nullptr);

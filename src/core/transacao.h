#pragma once

// Transactions on Conexao. Qt cannot tell whether a transaction is active,
// so the system keeps its own flag.

#include "core/firebird_win1252.h"
#include "platform/data/dberror.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariantList>

#include <chrono>
#include <functional>

// How many times a save that other desks keep getting in the way of (a
// record it writes or holds was held at that moment) is written again, by
// itself, before the user is told.
constexpr int kTentativasGravacao = 10;

bool EmTransacao();
// Starts a transaction; raises platform::Error when one is already active
// or the server refuses.
void IniciaTransacao();
// The commit got no answer: the connection was lost while it waited for it,
// so it may have been made or not. The message says the save may have been
// made and should be looked up before it is made again; a caller that knows
// what the transaction wrote asks the database instead
// (ConfirmacaoDaTransacao).
class ConfirmacaoSemResposta : public platform::DbError {
public:
    explicit ConfirmacaoSemResposta(const QString &message)
        : platform::DbError(message, platform::DbFailure::ConnectionLost)
    {
    }
};

// Commits; the flag is cleared whether or not the commit succeeds (the
// transaction is gone either way). Raises platform::Error on failure, and
// ConfirmacaoSemResposta when the connection was lost while the commit
// waited for its answer.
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

// The attempts of one write that is written again when another desk got in
// its way (a record it writes or holds was held at that moment) wait, all
// together, about as long as one write waits (EsperaPorRegistro): while one
// lives, each transaction the program starts waits for a record at most
// what is left of that time (at least 2 seconds). A loop that repeats such
// a write stops once the time is used up: another attempt would only wait
// again for what held this one. One made inside another shares its time.
class EsperaDaGravacao {
public:
    EsperaDaGravacao();
    EsperaDaGravacao(const EsperaDaGravacao &) = delete;
    EsperaDaGravacao &operator=(const EsperaDaGravacao &) = delete;
    // Less than the second and a half the database may end a wait early is left.
    bool Esgotada() const;

private:
    std::chrono::steady_clock::time_point m_fim;
    firebird::PrazoDeEspera m_prazo;
};

// ---------------------------------------------------------------------------
// A commit that got no answer

// The number of the transaction under way on Conexao (CURRENT_TRANSACTION).
// The rows it writes carry that number (RDB$RECORD_VERSION) until they are
// changed again; numbers are never given twice in a database.
qint64 TransacaoAtual();

// What the database says of a commit that got no answer.
enum class Confirmacao {
    Feita,       // the transaction was committed
    NaoFeita,    // it was not: nothing of it is stored
    SemResposta, // the server still does not answer
};
// Asks the database, connecting again at once when the server answers,
// whether the transaction `transacao` was committed: a row it wrote, found
// in `tabela` by `condicao` ("SEQUENCIAL = ?") with `params`, still carries
// its number. The row must be one that nothing changes after it is written
// (or not soon): a row changed again by another transaction meanwhile reads
// as not committed.
Confirmacao ConfirmacaoDaTransacao(qint64 transacao, const QString &tabela, const QString &condicao,
                                   const QVariantList &params);
// What the user is told of it. `feito` says what was stored when it was
// committed ("a operação nº 3 do cedente 7 foi gravada"); `anterior`: it is
// told at the next save, not at the one whose commit got no answer.
QString MensagemConfirmacao(Confirmacao confirmacao, const QString &feito, bool anterior);

// The commit itself, which tests replace with one whose answer is lost:
// returns the error the commit met (none when it was made). An empty
// function gives QSqlDatabase::commit back.
void DefineConfirmacaoNoBanco(std::function<QSqlError(QSqlDatabase &)> confirma);

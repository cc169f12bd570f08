/*
 * Keeps one flag for the transaction open on Conexao(), and opens, commits and rolls back through
 * it. ExecutaEmTransacao runs a piece of work between them and shows any failure in a dialog
 * instead of raising it. A commit goes through the hook DefineConfirmacaoNoBanco sets, or through
 * the connection's own commit when none is set. When the connection drops during a commit, the
 * caller can ask afterwards whether it was made: TransacaoAtual gives the transaction's number
 * before the commit, and ConfirmacaoDaTransacao looks for a row that transaction wrote.
 */
#include "core/transacao.h"

#include "core/conexao.h"
#include "core/firebird_win1252.h"
#include "core/utils.h"
#include "platform/data/dberror.h"
#include "platform/data/lookup.h"
#include "platform/data/lost_connection.h"
#include "platform/text/error.h"
#include "platform/ui/dialogs.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

bool &flagTransacao()
{
    // One flag for the process, matching the single connection Conexao() returns; IniciaTransacao
    // refuses to open a second transaction while it is set.
    static bool active = false;
    return active;
}

std::function<QSqlError(QSqlDatabase &)> &confirmacaoNoBanco()
{
    static std::function<QSqlError(QSqlDatabase &)> confirma;
    return confirma;
}

QSqlError confirma(QSqlDatabase &db)
{
    // Without a hook, the plain commit is used; an invalid QSqlError means success.
    if (confirmacaoNoBanco())
        return confirmacaoNoBanco()(db);
    return db.commit() ? QSqlError() : db.lastError();
}
} // namespace

void EsqueceTransacao()
{
    flagTransacao() = false;
}

bool EmTransacao()
{
    return flagTransacao();
}

void IniciaTransacao()
{
    if (flagTransacao())
        throw platform::Error(QStringLiteral("Transaction already active"));
    QSqlDatabase db = Conexao();
    if (!db.transaction()) {
        // The connection was lost before anything began, so the message says nothing was saved.
        if (platform::classifyDbError(db.lastError()) == platform::DbFailure::ConnectionLost)
            throw platform::DbError(platform::lostConnectionMessage(platform::LostWork::NotSaved),
                                    platform::DbFailure::ConnectionLost);
        throw platform::Error(MensagemBanco(db.lastError()));
    }
    // Set only once the transaction has really begun, so a failed start leaves no transaction
    // marked open.
    flagTransacao() = true;
}

void ConfirmaTransacao()
{
    QSqlDatabase db = Conexao();
    // Cleared before the commit, so even a failed commit leaves no transaction marked open, and a
    // later CancelaTransacao does nothing.
    flagTransacao() = false;
    const QSqlError falha = confirma(db);
    if (!falha.isValid())
        return;
    // The connection lost while the commit waited for its answer: it may
    // have been made.
    if (platform::classifyDbError(falha) == platform::DbFailure::ConnectionLost)
        throw ConfirmacaoSemResposta(platform::lostConnectionMessage(platform::LostWork::Unconfirmed));
    throw platform::Error(MensagemBanco(falha));
}

void CancelaTransacao()
{
    // Does nothing when no transaction is open, so any handler may call it after a failure.
    if (!flagTransacao())
        return;
    // Taken while the transaction is still ours: never opened again here.
    QSqlDatabase db = Conexao();
    flagTransacao() = false;
    db.rollback();
}

bool ExecutaEmTransacao(const std::function<void()> &work)
{
    // Inside an open transaction the work is not run and false is returned, leaving the caller's
    // transaction as it was.
    if (EmTransacao())
        return false;
    try {
        IniciaTransacao();
        work();
        ConfirmaTransacao();
        return true;
    } catch (...) {
        // The message is read from the exception first; then the rollback runs, and only then is
        // the dialog shown. Failures in the work and in the commit, ConfirmacaoSemResposta
        // included, all end here with false.
        const QString message = MensagemExcecao(std::current_exception());
        CancelaTransacao();
        MessageDlg(message, mtError, mbOK, 0);
        return false;
    }
}

int EsperaPorRegistro()
{
    return firebird::EsperaBloqueio();
}

void DefineEsperaPorRegistro(int segundos)
{
    firebird::DefineEsperaBloqueio(segundos);
}

EsperaDaGravacao::EsperaDaGravacao()
    : m_fim(std::chrono::steady_clock::now() + std::chrono::seconds(EsperaPorRegistro())), m_prazo(m_fim)
{
}

bool EsperaDaGravacao::Esgotada() const
{
    // With a 30-second wait, m_fim is 30 s after construction, so Esgotada turns true once less
    // than 1.5 s remain, at 28.5 s.
    return m_fim - std::chrono::steady_clock::now() < std::chrono::milliseconds(1500);
}

// ---------------------------------------------------------------------------
// A commit that got no answer

qint64 TransacaoAtual()
{
    QSqlQuery query(Conexao());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE")) || !query.next())
        throw platform::Error(MensagemBanco(query.lastError()));
    return query.value(0).toLongLong();
}

Confirmacao ConfirmacaoDaTransacao(qint64 transacao, const QString &tabela, const QString &condicao,
                                   const QVariantList &params)
{
    // Connects again when the server answers (once per action of the user).
    const QSqlDatabase banco = Conexao();
    // The server still does not answer after the new connection attempt, so nothing can be known.
    if (platform::connectionLost())
        return Confirmacao::SemResposta;
    QVariantList valores = params;
    // The transaction number binds to the last placeholder, so `condicao` must hold exactly as
    // many placeholders as `params` has values.
    valores << transacao;
    try {
        // Read as every desk sees it now, whatever transaction is open.
        const bool achou = platform::lookupFirstRow(
                               banco,
                               QStringLiteral("SELECT FIRST 1 1 FROM %1 WHERE %2 AND RDB$RECORD_VERSION = ?")
                                   .arg(tabela, condicao),
                               valores)
                               .has_value();
        return achou ? Confirmacao::Feita : Confirmacao::NaoFeita;
    } catch (const platform::Error &) {
        // The server stopped answering again as it was asked.
        if (platform::connectionLost())
            return Confirmacao::SemResposta;
        // Errors that are not a lost connection reach the caller unchanged.
        throw;
    }
}

QString MensagemConfirmacao(Confirmacao confirmacao, const QString &feito, bool anterior)
{
    switch (confirmacao) {
    case Confirmacao::Feita:
        if (anterior)
            return QStringLiteral("A gravação anterior, que ficou sem resposta quando a conexão com o servidor do banco "
                                  "de dados caiu, foi concluída: %1.\nNada foi gravado de novo.")
                .arg(feito);
        return QStringLiteral("A conexão com o servidor do banco de dados caiu enquanto a gravação era confirmada, mas "
                              "ela foi concluída: %1.")
            .arg(feito);
    case Confirmacao::NaoFeita:
        return QStringLiteral("A conexão com o servidor do banco de dados caiu enquanto a gravação era confirmada, e ela "
                              "não foi concluída.\nNada foi gravado.");
    case Confirmacao::SemResposta:
        if (!anterior)
            return platform::lostConnectionMessage(platform::LostWork::Unknown);
        // A previous save still without an answer falls through to the message below.
        break;
    }
    return QStringLiteral("O servidor do banco de dados ainda não está respondendo.\nA gravação anterior ficou sem "
                          "resposta na confirmação e ainda não se sabe se foi concluída: nada foi gravado agora. Tente "
                          "de novo quando o servidor responder: o programa pergunta antes ao banco de dados se ela foi "
                          "concluída, e nada é gravado duas vezes.");
}

void DefineConfirmacaoNoBanco(std::function<QSqlError(QSqlDatabase &)> confirma)
{
    confirmacaoNoBanco() = std::move(confirma);
}

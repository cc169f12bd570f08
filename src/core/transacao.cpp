#include "core/transacao.h"

#include "core/conexao.h"
#include "core/firebird_win1252.h"
#include "core/utils.h"
#include "platform/text/error.h"
#include "platform/ui/dialogs.h"

#include <QSqlDatabase>
#include <QSqlError>

namespace {

bool &flagTransacao()
{
    static bool active = false;
    return active;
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
    if (!db.transaction())
        throw platform::Error(MensagemBanco(db.lastError()));
    flagTransacao() = true;
}

void ConfirmaTransacao()
{
    QSqlDatabase db = Conexao();
    flagTransacao() = false;
    if (!db.commit())
        throw platform::Error(MensagemBanco(db.lastError()));
}

void CancelaTransacao()
{
    if (!flagTransacao())
        return;
    flagTransacao() = false;
    Conexao().rollback();
}

bool ExecutaEmTransacao(const std::function<void()> &work)
{
    if (EmTransacao())
        return false;
    try {
        IniciaTransacao();
        work();
        ConfirmaTransacao();
        return true;
    } catch (...) {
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

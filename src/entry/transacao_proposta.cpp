#include "entry/transacao_proposta.h"

#include "core/utils.h"
#include "platform/ui/dialogs.h"

bool SalvaPropostaEmTransacao(const std::function<void()> &work)
{
    if (EmTransacao()) {
        MessageDlg(QStringLiteral("Existe outra transação em andamento no banco de dados.\n"
                                  "A proposta não foi salva."),
                   mtWarning, mbOK);
        return false;
    }
    return ExecutaGravacaoNumerada(work);
}

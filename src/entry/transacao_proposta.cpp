#include "entry/transacao_proposta.h"

#include "core/utils.h"
#include "platform/data/dataset.h"
#include "platform/text/format.h"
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

void RelataPropostaNaoSalva(platform::DataSet &lista, const QString &campoValor, const QString &cedente)
{
    if (!platform::Unattended() || !lista.Active() || lista.IsEmpty())
        return;
    const platform::Field *valor = lista.FieldByName(campoValor);
    int titulos = 0;
    double face = 0;
    lista.DisableControls();
    for (lista.First(); !lista.Eof(); lista.Next()) {
        ++titulos;
        face += round2(valor->AsFloat());
    }
    lista.EnableControls();
    QString texto = QStringLiteral("A proposta não foi salva: %1 %2").arg(titulos).arg(
        titulos == 1 ? QStringLiteral("título") : QStringLiteral("títulos"));
    if (!cedente.trimmed().isEmpty())
        texto += QStringLiteral(" do cedente ") + cedente.trimmed();
    texto += QStringLiteral(", valor de face R$ ") + FormatFloat(QStringLiteral(",0.00"), round2(face)) + u'.';
    platform::ReportUnattended(texto);
}

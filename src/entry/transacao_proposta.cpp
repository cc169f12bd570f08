/*
 * Wraps a titles save in the numbered-save frame, fingerprints a list's rows, and reports an
 * unsaved list when nobody is at the screen. SalvaPropostaEmTransacao refuses while another
 * transaction is open and otherwise hands the work and the list's save record to
 * ExecutaGravacaoNumerada. RetratoDaLista hashes the visible rows, and RelataPropostaNaoSalva
 * walks the list to count titles and total their face value.
 */
#include "entry/transacao_proposta.h"

#include "core/utils.h"
#include "platform/data/dataset.h"
#include "platform/text/format.h"
#include "platform/ui/dialogs.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>

bool SalvaPropostaEmTransacao(GravacaoDaLista &lista, const std::function<void()> &work)
{
    if (EmTransacao()) {
        MessageDlg(QStringLiteral("Existe outra transação em andamento no banco de dados.\n"
                                  "A proposta não foi salva."),
                   mtWarning, mbOK);
        return false;
    }
    return ExecutaGravacaoNumerada(work, &lista);
}

QByteArray RetratoDaLista(const platform::DataSet &lista)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray linha;
    // Each row is serialised on its own and fed to the hash, so the result changes with the order
    // of the rows as well as with any field's value.
    for (int row = 0; row < lista.viewRowCount(); ++row) {
        linha.clear();
        QDataStream stream(&linha, QIODevice::WriteOnly);
        for (int field = 0; field < lista.FieldCount(); ++field)
            stream << lista.viewValue(row, field);
        hash.addData(linha);
    }
    return hash.result();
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
        // Each title is rounded to cents before it is added, and the total is rounded again:
        // 10.004 + 10.004 gives 20.00, where the raw sum would round to 20.01.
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

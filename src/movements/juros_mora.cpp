/*
 * Late-interest window: the shared title flow with the days counted from the title's due date to
 * today, today written back as the new due date, and a check that refuses titles not yet overdue.
 */
#include "movements/juros_mora.h"

#include "controls/calc_edit.h"
#include "platform/text/format.h"
#include "platform/ui/dialogs.h"

#include <QPushButton>

T_frmJurosMora::T_frmJurosMora(QWidget *parent) : T_frmMovimentoTitulo(parent)
{
    setObjectName(QStringLiteral("_frmJurosMora"));
    setWindowTitle(QStringLiteral("Juros de Mora"));
    setTabOrder(ExCalcEdit1, SpeedButton1);
    setTabOrder(SpeedButton1, SpeedButton2);
}

QString T_frmJurosMora::MensagemNaoVencido()
{
    return QStringLiteral("Título ainda não está vencido!");
}

bool T_frmJurosMora::ValidarFator()
{
    if (!T_frmMovimentoTitulo::ValidarFator())
        return false;
    // Zero days or fewer: the interest would be nothing or a credit.
    if (Dias() <= 0) {
        ShowMessage(MensagemNaoVencido());
        return false;
    }
    return true;
}

int T_frmJurosMora::Dias() const
{
    // Positive only once the due date has passed: a title due ten days ago gives 10, and one due
    // today gives 0, which ValidarFator refuses.
    return int(Vencimento.daysTo(QDate::currentDate()));
}

QDate T_frmJurosMora::NovaData() const
{
    return QDate::currentDate();
}

QString T_frmJurosMora::TextoConfirmacao(double valor, int dias) const
{
    return QStringLiteral("Confirma o Pagamento de Juros?") + QLatin1Char('\n') + QStringLiteral("Valor Juros: ")
           + FormataMoeda(valor) + QStringLiteral(" - Dias: ") + IntToStr(dias);
}

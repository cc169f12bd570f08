/*
 * Extension window: adds a new-due-date edit to the shared title window and uses that date both as
 * the end of the day count and as the due date written back. ValidarProrrogacao checks, in this
 * order, that the date is filled, is not before today and is not before the current due date; only
 * then does it check the factor.
 */
#include "movements/prorrogacao.h"

#include "controls/calc_edit.h"
#include "controls/date_edit.h"
#include "platform/text/format.h"
#include "platform/ui/dialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

T_frmProrrogacao::T_frmProrrogacao(QWidget *parent) : T_frmMovimentoTitulo(parent)
{
    setObjectName(QStringLiteral("_frmProrrogacao"));
    setWindowTitle(QStringLiteral("Prorrogacao"));
    // Row kLinhaEntradas of the shared grid lies between the title's data and the factor, so the
    // date edit lines up with the values above it.
    entradas()->addWidget(new QLabel(QStringLiteral("Novo Vencimento"), this), kLinhaEntradas, 0);
    DateEdit1 = new TDateEdit(this);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    entradas()->addWidget(DateEdit1, kLinhaEntradas, 1, Qt::AlignLeft);
    setTabOrder(DateEdit1, ExCalcEdit1);
    setTabOrder(ExCalcEdit1, SpeedButton1);
    setTabOrder(SpeedButton1, SpeedButton2);
}

void T_frmProrrogacao::FormShow()
{
    // The new due date is asked first.
    DateEdit1->setFocus(Qt::OtherFocusReason);
}

bool T_frmProrrogacao::ValidarProrrogacao()
{
    const QDate novaData = DateEdit1->Date();
    auto recusa = [](QWidget *edit, const QString &message) {
        ShowMessage(message);
        edit->setFocus(Qt::OtherFocusReason);
        return false;
    };
    if (novaData.isNull() || DateEdit1->Text() == QStringLiteral("  /  /    "))
        return recusa(DateEdit1, QStringLiteral("Nova data de vencimento não pode ser vazio!"));
    if (novaData < QDate::currentDate())
        return recusa(DateEdit1, QStringLiteral("Nova data de vencimento não pode menor que a data de Hoje!"));
    // The title's current due date, as the window shows it.
    if (novaData < StrToDateDef(lblVencimento->text(), Vencimento))
        return recusa(DateEdit1,
                      QStringLiteral("Nova data de vencimento não pode menor que a data original do Vencimento !"));
    // Reached only with an acceptable date, so a bad date is always reported before a bad factor.
    return ValidarFator();
}

int T_frmProrrogacao::Dias() const
{
    // Days added by the extension: a title due on the 10th and extended to the 25th of the same
    // month gives 15.
    return int(Vencimento.daysTo(DateEdit1->Date()));
}

QDate T_frmProrrogacao::NovaData() const
{
    return DateEdit1->Date();
}

QString T_frmProrrogacao::TextoConfirmacao(double valor, int dias) const
{
    return QStringLiteral("Confirma o Valor da Prorrogacao?") + QLatin1Char('\n')
           + QStringLiteral("Valor Prorrogacao: ") + FormataMoeda(valor) + QLatin1Char('\n')
           + QStringLiteral("Novo Vencimento: ") + DateToStr(DateEdit1->Date())
           + QStringLiteral("         Dias: ") + IntToStr(dias);
}

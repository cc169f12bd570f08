/*
 * Builds the shared title window and runs its confirm flow. The constructor lays out the title's
 * labels, the factor edit and the two buttons; the caller fills the public inputs and then calls
 * MostrarDados. On OK, SpeedButton1Click asks the subclass in turn for Validar, Dias, the amount
 * through CalculaValor and TextoConfirmacao. On confirmation it passes NovaData to the caller.
 */
#include "movements/movimento_titulo.h"

#include "controls/calc_edit.h"
#include "core/calculos.h"
#include "core/chamador.h"
#include "core/utils.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QString FormataMoeda(double value)
{
    // Up to 18 significant digits, with two decimals.
    return FloatToStrF(value, TFloatFormat::ffCurrency, 18, 2);
}

T_frmMovimentoTitulo::T_frmMovimentoTitulo(QWidget *parent) : platform::Form(parent)
{
    // Closes only through its own buttons.
    setSystemButtons(false);
    // Enter moves on as Tab does: date, factor, then "&OK" (pressed by Enter).
    setEnterKey(platform::EnterKey::NextControl);

    auto *layout = new QVBoxLayout(this);
    auto *dados = new QGridLayout;
    layout->addLayout(dados);

    // Fills one data row, with the caption in column 0 and the value label in column 1. The label
    // is written through the reference, so the calls below set the member pointers.
    auto linha = [this, dados](int row, const QString &caption, QLabel *&value, const char *name) {
        dados->addWidget(new QLabel(caption, this), row, 0);
        value = new QLabel(this);
        value->setObjectName(QString::fromLatin1(name));
        value->setMinimumWidth(220);
        dados->addWidget(value, row, 1);
    };
    linha(0, QStringLiteral("Dt. Vencimento:"), lblVencimento, "lblVencimento");
    linha(1, QStringLiteral("N. Numero:"), lblNossoNumero, "lblNossoNumero");
    linha(2, QStringLiteral("Cedente:"), lblCedente, "lblCedente");
    linha(3, QStringLiteral("Sacado:"), lblSacado, "lblSacado");
    linha(4, QStringLiteral("Valor Titulo:"), lblValorTitulo, "lblValorTitulo");

    // One grid for the title's data and the inputs, so that the edits line
    // up with the values above them: the window's own input rows go in
    // kLinhaEntradas, the factor below them.
    m_entradas = dados;
    // Rows 0 to 4 hold the title's data, so kLinhaEntradas (5) is the first free row. The factor
    // always goes on row 6, whether or not a subclass fills row 5.
    dados->addWidget(new QLabel(QStringLiteral("Fator %"), this), kLinhaEntradas + 1, 0);
    ExCalcEdit1 = new TExCalcEdit(this);
    ExCalcEdit1->setObjectName(QStringLiteral("ExCalcEdit1"));
    ExCalcEdit1->SetDisplayFormat(QStringLiteral("##,##0.00"));
    dados->addWidget(ExCalcEdit1, kLinhaEntradas + 1, 1, Qt::AlignLeft);

    auto *botoes = new QHBoxLayout;
    layout->addLayout(botoes);
    botoes->addStretch();
    SpeedButton1 = platform::NewButton(this, QStringLiteral("&OK"), "SpeedButton1");
    SpeedButton2 = platform::NewButton(this, QStringLiteral("&Cancelar"), "SpeedButton2");
    botoes->addWidget(SpeedButton1);
    botoes->addWidget(SpeedButton2);
    connect(SpeedButton1, &QPushButton::clicked, this, platform::Guard([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QPushButton::clicked, this, platform::Guard([this] { SpeedButton2Click(); }));
}

void T_frmMovimentoTitulo::MostrarDados()
{
    lblVencimento->setText(DateToStr(Vencimento));
    lblNossoNumero->setText(IntToStr(NossoNumero));
    lblCedente->setText(Cedente);
    lblSacado->setText(Sacado);
    lblValorTitulo->setText(FormataMoeda(ValorTitulo));
}

double T_frmMovimentoTitulo::CalculaValor(int dias) const
{
    // The factor is read from the edit at call time and the difference is rounded to cents.
    return round2(ValorTitulo - CalculaLiquido(dias, QStringLiteral("E"), ExCalcEdit1->Value(), ValorTitulo));
}

bool T_frmMovimentoTitulo::ValidarFator()
{
    // A negative factor would turn the amount owed into a credit.
    if (ExCalcEdit1->Value() <= 0) {
        ShowMessage(QStringLiteral("Informe o Fator!"));
        ExCalcEdit1->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void T_frmMovimentoTitulo::SpeedButton1Click()
{
    if (!Validar())
        return;
    const int dias = Dias();
    const double valor = CalculaValor(dias);
    // Only a Yes, with a caller tagged TagBaixaTitulos that resolves to a ChamadorBaixaTitulos,
    // passes on the factor, the amount and the new date. Any other answer or caller gets nothing.
    if (MessageDlg(TextoConfirmacao(valor, dias), mtConfirmation, mbYes | mbNo) == mrYes) {
        if (Chamador == core::TagBaixaTitulos)
            if (auto *chamador = CallerAs<core::ChamadorBaixaTitulos>())
                chamador->RecebeMovimento(ExCalcEdit1->Value(), valor, NovaData(), true);
    }
    // Reached after both Yes and No. Only a failed Validar returns early and keeps the window open
    // for correction.
    Close();
}

void T_frmMovimentoTitulo::SpeedButton2Click()
{
    Close();
}

#pragma once

// The common part of the two small windows that answer the settlement
// window for one title: the extension (T_frmProrrogacao) and the late
// interest (T_frmJurosMora). Both show the title, take a monthly factor,
// work out an amount with CalculaLiquido in mode "E", ask for confirmation
// and, on "Sim", write the amount, the factor and a due date into the
// window that waits for them (the caller tagged "Baixa de Titulos").
// Either button closes the window; the waiting caller then goes on.

#include "platform/ui/form.h"

#include <QDate>
#include <QString>

class QGridLayout;
class QLabel;
class QPushButton;
class TExCalcEdit;

class T_frmMovimentoTitulo : public platform::Form {
    Q_OBJECT
public:
    explicit T_frmMovimentoTitulo(QWidget *parent = nullptr);

    // Inputs, set by the caller before MostrarDados.
    int NossoNumero = 0;
    QDate Vencimento;       // the title's current due date
    double ValorTitulo = 0;
    QString Cedente;
    QString Sacado;

    // Fills the labels from the inputs.
    void MostrarDados();

    // "&OK": validate, compute, confirm, answer the caller, close.
    void SpeedButton1Click();
    // "&Cancelar": close without answering.
    void SpeedButton2Click();

    // The amount owed for `dias` days at the typed factor:
    // face value minus its compounded net value, rounded to cents.
    double CalculaValor(int dias) const;

    QLabel *lblVencimento = nullptr;
    QLabel *lblNossoNumero = nullptr;
    QLabel *lblCedente = nullptr;
    QLabel *lblSacado = nullptr;
    QLabel *lblValorTitulo = nullptr;
    TExCalcEdit *ExCalcEdit1 = nullptr; // "Fator %"
    QPushButton *SpeedButton1 = nullptr; // "&OK"
    QPushButton *SpeedButton2 = nullptr; // "&Cancelar"

protected:
    // Shows the first failing check's message, focuses its edit and
    // returns false; true when every check passes.
    virtual bool Validar() = 0;
    // Days the amount is owed for (valid once Validar passed).
    virtual int Dias() const = 0;
    // The due date written into the caller on confirmation.
    virtual QDate NovaData() const = 0;
    // The confirmation question for the amount and the days.
    virtual QString TextoConfirmacao(double valor, int dias) const = 0;

    // The factor check shared by both windows: a factor of zero or less
    // shows "Informe o Fator!" and focuses the factor edit.
    bool ValidarFator();

    // Where a window puts its own input row: the grid of the title's data,
    // row kLinhaEntradas (below the data, above the factor), label in
    // column 0 and edit in column 1.
    QGridLayout *entradas() const { return m_entradas; }
    static constexpr int kLinhaEntradas = 5;

private:
    QGridLayout *m_entradas = nullptr;
};

// An amount in the currency format, "R$ 1.234,50".
QString FormataMoeda(double value);

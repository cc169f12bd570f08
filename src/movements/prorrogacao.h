#pragma once

// The extension of a title's due date: takes the new due date and the
// monthly factor, works out the correction owed for the days between the
// current and the new due date, and on confirmation answers the settlement
// window with the correction, the factor and the new due date.

#include "movements/movimento_titulo.h"

class TDateEdit;

class T_frmProrrogacao : public T_frmMovimentoTitulo {
    Q_OBJECT
public:
    explicit T_frmProrrogacao(QWidget *parent = nullptr);

    // The checks of "&OK" in order; the first that fails shows its message,
    // focuses its edit and stops.
    bool ValidarProrrogacao();

    TDateEdit *DateEdit1 = nullptr; // "Novo Vencimento"

protected:
    void FormShow() override;
    bool Validar() override { return ValidarProrrogacao(); }
    int Dias() const override;
    QDate NovaData() const override;
    QString TextoConfirmacao(double valor, int dias) const override;
};

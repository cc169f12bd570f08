#pragma once

// The payment of late interest on an overdue title: takes the monthly
// factor, works out the interest for the days from the due date up to
// today, and on confirmation answers the settlement window with the
// interest, the factor and today as the new due date.

#include "movements/movimento_titulo.h"

class T_frmJurosMora : public T_frmMovimentoTitulo {
    Q_OBJECT
public:
    explicit T_frmJurosMora(QWidget *parent = nullptr);

    // A title that is not overdue owes no late interest.
    static QString MensagemNaoVencido();

    // The factor check, then the title must be overdue.
    bool ValidarFator();

protected:
    bool Validar() override { return ValidarFator(); }
    int Dias() const override;
    QDate NovaData() const override;
    QString TextoConfirmacao(double valor, int dias) const override;
};

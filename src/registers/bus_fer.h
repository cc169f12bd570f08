#pragma once

// Search of holidays (FERIADOS), for the holiday register ("Cadastro
// Feriado"). Descriptions match as typed.

#include "registers/bus_base.h"

class TDateEdit;

class TBus_Fer : public TBusBase {
    Q_OBJECT
public:
    explicit TBus_Fer(QWidget *parent = nullptr);

    TDateEdit *DateEdit1 = nullptr; // "Data:"
    QToolButton *BtB2 = nullptr;    // search by date

    void BtB2Click();

protected:
    QString SqlPrimeiroCriterio(const QString &texto) const override;
    void Responde() override;
};

namespace registers {
// Opens the holiday search for `caller` ("Cadastro Feriado") and waits.
bool BuscaFeriado(platform::Form *caller, const QString &tag = QStringLiteral("Cadastro Feriado"));
} // namespace registers

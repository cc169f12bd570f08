#pragma once

// Search of banks (BANCOS), for the bank register ("Cadastro Bancos"). Bank
// names match as typed.

#include "registers/bus_base.h"

class TBus_Ban : public TBusBase {
    Q_OBJECT
public:
    explicit TBus_Ban(QWidget *parent = nullptr);

    QLineEdit *Edit2 = nullptr;  // "Banco:" (the bank's clearing number)
    QToolButton *BtB2 = nullptr; // search by bank number

    void BtB2Click();
    // Leaving the bank number puts the first criterion in upper case, as
    // leaving the first criterion does.
    void Edit2Exit();

protected:
    QString SqlPrimeiroCriterio(const QString &texto) const override;
    void Responde() override;
};

namespace registers {
// Opens the bank search for `caller` ("Cadastro Bancos") and waits.
bool BuscaBancos(platform::Form *caller, const QString &tag = QStringLiteral("Cadastro Bancos"));
} // namespace registers

#pragma once

// Search of debtors (SACADOS, "Emitente" on screen). Answers "Cadastro
// Sacado" (the code, to the debtor register) and "Consulta de Titulos" (the
// debtor's code, to the report selection).

#include "registers/bus_base.h"

class TMaskEdit;

class TBus_Sac : public TBusBase {
    Q_OBJECT
public:
    explicit TBus_Sac(QWidget *parent = nullptr);

    TMaskEdit *edt_cpf_cnpj = nullptr; // "CPF/CNPJ:"
    QToolButton *BtB2 = nullptr;       // search by document

    // Checks the document (a warning only) and searches by its digits.
    void BtB2Click();
protected:
    // Typing into the document edit first takes off the mask a previous
    // search set, so that a document of the other kind can be typed.
    bool eventFilter(QObject *watched, QEvent *event) override;
    QString SqlPrimeiroCriterio(const QString &texto) const override;
    void Responde() override;
};

namespace registers {
// Opens the debtor search for `caller` under `tag` and waits until it
// closes. True when the user confirmed a row.
bool BuscaSacado(platform::Form *caller, const QString &tag);
} // namespace registers

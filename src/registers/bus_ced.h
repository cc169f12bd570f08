#pragma once

// Search of assignors (CEDENTES). Answers "Cadastro Cedente" (the code, to
// the assignor register), "Entrada de Titulos" (the assignor with its
// rates, to the purchase entry), "Consulta de Titulos" and "Oper" (the
// assignor's code).

#include "registers/bus_base.h"

class TMaskEdit;

class TBus_Ced : public TBusBase {
    Q_OBJECT
public:
    explicit TBus_Ced(QWidget *parent = nullptr);

    TMaskEdit *MaskEdit2 = nullptr; // "C.N.P.J/ C.P.F.:"
    QToolButton *BtB3 = nullptr;    // search by document

    void BtB3Click();
    // Entering the document edit removes its edit mask.
    void MaskEdit2Enter();

protected:
    QString SqlPrimeiroCriterio(const QString &texto) const override;
    void Responde() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

namespace registers {
// Opens the assignor search for `caller` under `tag` and waits until it
// closes. True when the user confirmed a row (the caller has its answer).
bool BuscaCedente(platform::Form *caller, const QString &tag);
} // namespace registers

#pragma once

// Search of clearing places (PRACAS), for the clearing-place register
// ("Cadastro Pracas"). Descriptions match as typed.

#include "registers/bus_base.h"

class TBus_Pra : public TBusBase {
    Q_OBJECT
public:
    explicit TBus_Pra(QWidget *parent = nullptr);

protected:
    QString SqlPrimeiroCriterio(const QString &texto) const override;
    void Responde() override;
};

namespace registers {
// Opens the clearing-place search for `caller` ("Cadastro Pracas") and waits.
bool BuscaPracas(platform::Form *caller, const QString &tag = QStringLiteral("Cadastro Pracas"));
} // namespace registers

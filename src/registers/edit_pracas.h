#pragma once

// Register of clearing places (PRACAS), "Cadastro de Praças".

#include "registers/edit_base.h"

class T_frmEditPracas : public TEditCadastro {
    Q_OBJECT
public:
    explicit T_frmEditPracas(QWidget *parent = nullptr);

    TDBEdit *DBEdit2 = nullptr; // DESCRICAO

protected:
    void AbreBusca() override;
    QWidget *CampoFoco() const override;
};

namespace registers {
// Opens a new clearing-place register as a child window of the main window.
T_frmEditPracas *AbreCadastroPracas();
} // namespace registers

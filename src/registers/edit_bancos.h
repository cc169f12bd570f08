#pragma once

// Register of banks (BANCOS), "Cadastro de Bancos".

#include "registers/edit_base.h"

class T_frmEditBancos : public TEditCadastro {
    Q_OBJECT
public:
    explicit T_frmEditBancos(QWidget *parent = nullptr);

    TDBEdit *DBEdit2 = nullptr; // COD_BANCO ("BANCO")
    TDBEdit *DBEdit3 = nullptr; // NOME_BANCO ("NOME DO BANCO")

protected:
    void AbreBusca() override;
    QWidget *CampoFoco() const override;
};

namespace registers {
// Opens a new bank register as a child window of the main window.
T_frmEditBancos *AbreCadastroBancos();
} // namespace registers

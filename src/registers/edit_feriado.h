#pragma once

// Register of holidays (FERIADOS), "Cadastro de Feriados".

#include "registers/edit_base.h"

class T_frmEditFeriado : public TEditCadastro {
    Q_OBJECT
public:
    explicit T_frmEditFeriado(QWidget *parent = nullptr);

    TDBEdit *DBEdit2 = nullptr; // DESCRICAO
    TDBEdit *DBEdit3 = nullptr; // DATA

protected:
    void AbreBusca() override;
    QWidget *CampoFoco() const override;
    // A holiday without a date is refused, however it would be stored.
    void AntesDeGravar() override;
};

namespace registers {
// Opens a new holiday register as a child window of the main window.
T_frmEditFeriado *AbreCadastroFeriado();
} // namespace registers

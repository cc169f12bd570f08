#pragma once

// Register of assignors (CEDENTES) with their rates, "Cadastro de Cedente".

#include "registers/edit_base.h"

class T_frmEditCedente : public TEditCadastro {
    Q_OBJECT
public:
    explicit T_frmEditCedente(QWidget *parent = nullptr);

    TDBEdit *DBEdit2 = nullptr;  // NOME
    TDBEdit *DBEdit3 = nullptr;  // ENDERECO
    TDBEdit *DBEdit4 = nullptr;  // BAIRRO
    TDBEdit *DBEdit5 = nullptr;  // CIDADE
    TDBEdit *DBEdit6 = nullptr;  // ESTADO ("UF")
    TDBEdit *DBEdit7 = nullptr;  // CEP
    TDBEdit *DBEdit8 = nullptr;  // TELEFONE
    TDBEdit *DBEdit9 = nullptr;  // CGC ("CNPJ/CPF")
    TDBEdit *DBEdit10 = nullptr; // ADVALOREM
    TDBEdit *DBEdit11 = nullptr; // ISS
    TDBEdit *DBEdit12 = nullptr; // DESP_OPE
    TDBEdit *DBEdit13 = nullptr; // IOF
    TDBEdit *DBEdit14 = nullptr; // IOF_AD
    TDBEdit *DBEdit15 = nullptr; // DESP_SER
    TDBEdit *DBEdit16 = nullptr; // VLFLOAT
    TDBEdit *DBEdit17 = nullptr; // FATOR
    TDBCheckBox *DBCheckBox1 = nullptr; // TIPOCALCULO "Juros Composto"

    // Fills the required values left empty, then writes every pending change.
    void _sbtnSalvarClick() override;
    // Entering the document edit removes the field's mask.
    void DBEdit9Enter();
    // Leaving it: the document is stored as digits, shown with the mask of
    // its kind and checked (a failed check warns and keeps the focus there,
    // it does not block saving).
    void DBEdit9Exit();

protected:
    void AbreBusca() override;
    QWidget *CampoFoco() const override;
    void NovoRegistro() override;
    void AposRolar() override;
    void AntesDeGravar() override;

private:
    void PreencheObrigatorios();
    void DefineMascaraCgc(const QString &mask);
};

namespace registers {
// Opens a new assignor register as a child window of the main window.
T_frmEditCedente *AbreCadastroCedente();
} // namespace registers

#pragma once

// Register of debtors (SACADOS), "Cadastro de Emitente". A document that
// another debtor already has is refused when leaving its edit and on save.

#include "registers/edit_base.h"

class T_frmEditSacado : public TEditCadastro {
    Q_OBJECT
public:
    explicit T_frmEditSacado(QWidget *parent = nullptr);

    TDBEdit *DBEdit2 = nullptr; // NOME
    TDBEdit *DBEdit3 = nullptr; // ENDERECO
    TDBEdit *DBEdit4 = nullptr; // BAIRRO
    TDBEdit *DBEdit5 = nullptr; // CIDADE
    TDBEdit *DBEdit6 = nullptr; // ESTADO
    TDBEdit *DBEdit7 = nullptr; // CEP
    TDBEdit *DBEdit8 = nullptr; // TELEFONE
    TDBEdit *DBEdit9 = nullptr; // CGC ("CNPJ/CPF")

    // Leaves the document edit (running its checks), refuses a document
    // already registered for a new debtor, gives it its code and writes
    // every pending change.
    void _sbtnSalvarClick() override;
    void DBEdit9Enter();
    // The mask by the kind of document; the CPF/CNPJ check when the titles
    // entry setting "TIP_ENT_TITULOS" is "P"; a new debtor's document must
    // not be registered yet.
    void DBEdit9Exit();

protected:
    void AbreBusca() override;
    QWidget *CampoFoco() const override;
    void AposRolar() override;
    // A new debtor whose document is already registered is not stored,
    // whatever stores it.
    void AntesDeGravar() override;

private:
    void RecusaDuplicado();
    void DefineMascaraCgc(const QString &mask);
    bool m_cgcRecusado = false;
};

namespace registers {
// Opens a new debtor register as a child window of the main window.
T_frmEditSacado *AbreCadastroSacado();
} // namespace registers

/*
 * Bank register window built on TEditCadastro. It names the table, its select and its maximum-code
 * query, and sets the field rules. It places the bank number and name under the code and sends the
 * focus to the bank number on insert or edit.
 */
#include "registers/edit_bancos.h"

#include "platform/data/sqlclientdataset.h"
#include "registers/bus_ban.h"
#include "registers/db_controls.h"

T_frmEditBancos::T_frmEditBancos(QWidget *parent)
    : TEditCadastro(QStringLiteral("_frmEditBancos"), QStringLiteral("Cadastro de Bancos"), parent)
{
    DefineTabela(QStringLiteral("select codigo, nome_banco, cod_banco from BANCOS order by codigo"),
                 QStringLiteral("BANCOS"), QStringLiteral("SELECT MAX(CODIGO) FROM Bancos"));
    // These field settings must come before Inicializa, because its width pass reads the field
    // sizes; for example, a size of 3 is raised to the 4-character minimum.
    auto &cds = *ClientDataSet1;
    cds.fieldSetting(QStringLiteral("CODIGO")).setRequired(true);
    cds.fieldSetting(QStringLiteral("COD_BANCO")).setSize(3).setDisplayLabel(QStringLiteral("BANCO"));
    cds.fieldSetting(QStringLiteral("NOME_BANCO")).setSize(40).setDisplayLabel(QStringLiteral("NOME DO BANCO"));

    DBEdit2 = NovoCampo(QStringLiteral("DBEdit2"), QStringLiteral("COD_BANCO"), QStringLiteral("BANCO"), 1, 0);
    DBEdit3 = NovoCampo(QStringLiteral("DBEdit3"), QStringLiteral("NOME_BANCO"), QStringLiteral("NOME DO BANCO"), 2, 0);
    Inicializa();
}

QWidget *T_frmEditBancos::CampoFoco() const
{
    // AposEditar gives this edit the focus whenever a record is inserted or edited.
    return DBEdit2;
}

void T_frmEditBancos::AbreBusca()
{
    // SpeedButton1Click clears CodigoBusca before this call and locates whatever code the search
    // sets.
    registers::BuscaBancos(this, core::TagCadastroBancos);
}

namespace registers {
T_frmEditBancos *AbreCadastroBancos()
{
    return AbreCadastro<T_frmEditBancos>();
}
} // namespace registers

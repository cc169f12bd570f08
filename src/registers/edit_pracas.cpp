/*
 * Edits clearing places. The constructor binds the PRACAS query and its maximum-code statement,
 * requires CODIGO, limits the description to 40 characters and creates the single edit, which
 * CampoFoco gives the focus; AbreBusca opens the search.
 */
#include "registers/edit_pracas.h"

#include "platform/data/sqlclientdataset.h"
#include "registers/bus_pra.h"
#include "registers/db_controls.h"

T_frmEditPracas::T_frmEditPracas(QWidget *parent)
    : TEditCadastro(QStringLiteral("_frmEditPracas"), QStringLiteral("Cadastro de Praças"), parent)
{
    DefineTabela(QStringLiteral("select CODIGO, DESCRICAO from PRACAS \norder by codigo"), QStringLiteral("PRACAS"),
                 QStringLiteral("SELECT MAX(CODIGO) FROM PRACAS"));
    auto &cds = *ClientDataSet1;
    cds.fieldSetting(QStringLiteral("CODIGO")).setRequired(true);
    cds.fieldSetting(QStringLiteral("DESCRICAO")).setSize(40).setDisplayLabel(QStringLiteral("DESCRICAO"));

    DBEdit2 = NovoCampo(QStringLiteral("DBEdit2"), QStringLiteral("DESCRICAO"), QStringLiteral("DESCRICAO"), 1, 0);
    // Inicializa comes after the fields and the edit are set up.
    Inicializa();
}

QWidget *T_frmEditPracas::CampoFoco() const
{
    return DBEdit2;
}

void T_frmEditPracas::AbreBusca()
{
    registers::BuscaPracas(this, core::TagCadastroPracas);
}

namespace registers {
T_frmEditPracas *AbreCadastroPracas()
{
    return AbreCadastro<T_frmEditPracas>();
}
} // namespace registers

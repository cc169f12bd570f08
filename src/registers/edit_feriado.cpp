/*
 * Edits holidays. The constructor binds the FERIADOS query, its key and the maximum-code
 * statement, sets the field rules and creates the description and date edits. The base class then
 * drives navigation and saving, calling back CampoFoco, AbreBusca and AntesDeGravar.
 */
#include "registers/edit_feriado.h"

#include "platform/data/sqlclientdataset.h"
#include "platform/text/error.h"
#include "registers/bus_fer.h"
#include "registers/db_controls.h"

T_frmEditFeriado::T_frmEditFeriado(QWidget *parent)
    : TEditCadastro(QStringLiteral("_frmEditFeriado"), QStringLiteral("Cadastro de Feriados"), parent)
{
    DefineTabela(QStringLiteral("select CODIGO, DESCRICAO, DATA from FERIADOS\norder by codigo"),
                 QStringLiteral("FERIADOS"), QStringLiteral("SELECT MAX(CODIGO) FROM FERIADOS"));
    auto &cds = *ClientDataSet1;
    cds.fieldSetting(QStringLiteral("CODIGO")).setRequired(true);
    cds.fieldSetting(QStringLiteral("DESCRICAO")).setSize(40).setDisplayLabel(QStringLiteral("DESCRICAO"));
    cds.fieldSetting(QStringLiteral("DATA")).setEditMask(QStringLiteral("!99/99/0000;1;_"));

    DBEdit2 = NovoCampo(QStringLiteral("DBEdit2"), QStringLiteral("DESCRICAO"), QStringLiteral("DESCRICAO"), 1, 0);
    DBEdit3 = NovoCampo(QStringLiteral("DBEdit3"), QStringLiteral("DATA"), QStringLiteral("DATA"), 2, 0);
    // Called last, once the dataset fields and both edits exist.
    Inicializa();
}

QWidget *T_frmEditFeriado::CampoFoco() const
{
    return DBEdit2;
}

void T_frmEditFeriado::AntesDeGravar()
{
    // Checked before the base class's own checks, so a missing date stops the save with this
    // message. The focus moves only to an edit that can take it.
    if (ClientDataSet1->FieldByName(QStringLiteral("DATA"))->IsNull()) {
        if (DBEdit3->isEnabled() && DBEdit3->isVisible())
            DBEdit3->setFocus(Qt::OtherFocusReason);
        throw platform::Error(QStringLiteral("Informe a data do feriado."));
    }
    TEditCadastro::AntesDeGravar();
}

void T_frmEditFeriado::AbreBusca()
{
    registers::BuscaFeriado(this, core::TagCadastroFeriado);
}

namespace registers {
T_frmEditFeriado *AbreCadastroFeriado()
{
    return AbreCadastro<T_frmEditFeriado>();
}
} // namespace registers

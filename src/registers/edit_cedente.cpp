/*
 * The assignor register window, a TEditCadastro over the CEDENTES table. The constructor defines
 * the statements, field sizes, formats and labels, builds the entry grid and then calls
 * Inicializa. NovoRegistro gives a new record its code and defaults. The required values are
 * filled again in AntesDeGravar, whatever stores the record, and by "Salvar" before
 * AplicaAlteracoes. The CNPJ/CPF edit drops its mask on entry. On exit it keeps only the digits,
 * picks the CPF or CNPJ mask by how many there are and validates them. AposRolar picks the mask
 * for each record browsed.
 */
#include "registers/edit_cedente.h"

#include "core/parametros.h"
#include "core/utils.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/mdi.h"
#include "registers/bus_ced.h"
#include "registers/db_controls.h"

#include <QLabel>

namespace {
// The two edit masks of the CGC field; DefineMascaraCgc compares against the current mask, so
// setting the same one twice does nothing.
const QString kMascaraCpf = QStringLiteral("999.999.999-99;0;_");
const QString kMascaraCnpj = QStringLiteral("99.999.999/9999-99;0;_");
} // namespace

T_frmEditCedente::T_frmEditCedente(QWidget *parent)
    : TEditCadastro(QStringLiteral("_frmEditCedente"), QStringLiteral("Cadastro de Cedente"), parent)
{
    // The third statement is the one the base reads the largest code with, for ProximoCodigo.
    DefineTabela(QStringLiteral("select CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, TELEFONE, CGC, SIMPLES, "
                                "NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, CODIGO_NATUREZA, advalorem, iss, desp_ope, "
                                "iof, iof_ad, desp_ser, vlfloat, fator, TIPOCALCULO from CEDENTES"),
                 QStringLiteral("CEDENTES"), QStringLiteral("SELECT MAX(CODIGO) as codigo FROM CEDENTES"));

    auto &cds = *ClientDataSet1;
    cds.fieldSetting(QStringLiteral("CODIGO")).setRequired(true).setDisplayLabel(QStringLiteral("CODIGO"));
    const struct {
        const char *field;
        int size;
        const char *label;
    } textos[] = {{"NOME", 40, "NOME"},         {"ENDERECO", 40, "ENDERECO"}, {"BAIRRO", 30, "BAIRRO"},
                  {"CIDADE", 30, "CIDADE"},     {"ESTADO", 2, "UF"},          {"CEP", 10, "CEP"},
                  {"TELEFONE", 14, "TELEFONE"}, {"CGC", 18, "CNPJ/CPF"},      {"SIMPLES", 1, "SIMPLES"},
                  {"NECESSITA_LIBERACAO", 1, "NECESSITA_LIBERACAO"},          {"TIPOCALCULO", 1, "TIPOCALCULO"}};
    // Sizes limit what each edit accepts; labels are what the user sees, so ESTADO shows as "UF"
    // and CGC as "CNPJ/CPF".
    for (const auto &t : textos)
        cds.fieldSetting(QString::fromLatin1(t.field)).setSize(t.size).setDisplayLabel(QString::fromUtf8(t.label));
    // These three are required, so NovoRegistro and PreencheObrigatorios fill them; a record left
    // without them could not be posted.
    cds.fieldSetting(QStringLiteral("NECESSITA_LIBERACAO")).setRequired(true);
    cds.fieldSetting(QStringLiteral("LIMITE_OPERACIONAL")).setRequired(true);
    cds.fieldSetting(QStringLiteral("CODIGO_NATUREZA")).setRequired(true);
    const struct {
        const char *field;
        const char *format;
        const char *label;
    } taxas[] = {{"ADVALOREM", ",0.00", "ADVALOREM"},   {"ISS", ",0.00", "ISS"},
                 {"DESP_OPE", ",0.00", "DESP.OPERACIONAL"}, {"IOF", ",0.0000", "IOF"},
                 {"IOF_AD", ",0.00", "IOF.ADICIONAL"},  {"DESP_SER", ",0.00", "DESP.SERVIÇO"},
                 {"VLFLOAT", ",0.00", "FLOAT"},         {"FATOR", ",0.00", "FATOR"}};
    // IOF shows four decimals; every other rate shows two.
    for (const auto &t : taxas) {
        cds.fieldSetting(QString::fromLatin1(t.field))
            .setDisplayFormat(QString::fromLatin1(t.format))
            .setDisplayLabel(QString::fromUtf8(t.label));
    }

    // Created in the tab order.
    DBEdit2 = NovoCampo(QStringLiteral("DBEdit2"), QStringLiteral("NOME"), QStringLiteral("NOME"), 1, 0);
    DBEdit9 = NovoCampo(QStringLiteral("DBEdit9"), QStringLiteral("CGC"), QStringLiteral("CNPJ/CPF"), 2, 0);
    DBEdit8 = NovoCampo(QStringLiteral("DBEdit8"), QStringLiteral("TELEFONE"), QStringLiteral("TELEFONE"), 3, 0);
    DBEdit3 = NovoCampo(QStringLiteral("DBEdit3"), QStringLiteral("ENDERECO"), QStringLiteral("ENDERECO"), 4, 0);
    DBEdit4 = NovoCampo(QStringLiteral("DBEdit4"), QStringLiteral("BAIRRO"), QStringLiteral("BAIRRO"), 5, 0);
    DBEdit5 = NovoCampo(QStringLiteral("DBEdit5"), QStringLiteral("CIDADE"), QStringLiteral("CIDADE"), 6, 0);
    DBEdit6 = NovoCampo(QStringLiteral("DBEdit6"), QStringLiteral("ESTADO"), QStringLiteral("UF"), 7, 0);
    DBEdit7 = NovoCampo(QStringLiteral("DBEdit7"), QStringLiteral("CEP"), QStringLiteral("CEP"), 8, 0);
    DBCheckBox1 = NovaCaixa(QStringLiteral("DBCheckBox1"), QStringLiteral("TIPOCALCULO"),
                            QStringLiteral("Juros Composto"), 9, 0);
    // The check box stores "1" when checked and "0" when not, as TIPOCALCULO's one-character text.
    DBCheckBox1->ValueChecked = QStringLiteral("1");
    DBCheckBox1->ValueUnchecked = QStringLiteral("0");
    DBEdit10 = NovoCampo(QStringLiteral("DBEdit10"), QStringLiteral("ADVALOREM"), QStringLiteral("ADVALOREM"), 2, 1);
    DBEdit11 = NovoCampo(QStringLiteral("DBEdit11"), QStringLiteral("ISS"), QStringLiteral("ISS"), 3, 1);
    DBEdit12 = NovoCampo(QStringLiteral("DBEdit12"), QStringLiteral("DESP_OPE"), QStringLiteral("DESP.OPERACIONAL"), 4, 1);
    DBEdit16 = NovoCampo(QStringLiteral("DBEdit16"), QStringLiteral("VLFLOAT"), QStringLiteral("FLOAT"), 5, 1);
    DBEdit13 = NovoCampo(QStringLiteral("DBEdit13"), QStringLiteral("IOF"), QStringLiteral("IOF"), 6, 1);
    DBEdit14 = NovoCampo(QStringLiteral("DBEdit14"), QStringLiteral("IOF_AD"), QStringLiteral("IOF.ADICIONAL"), 7, 1);
    DBEdit15 = NovoCampo(QStringLiteral("DBEdit15"), QStringLiteral("DESP_SER"), QStringLiteral("DESP.SERVIÇO"), 8, 1);
    DBEdit17 = NovoCampo(QStringLiteral("DBEdit17"), QStringLiteral("FATOR"), QStringLiteral("FATOR"), 9, 1);
    // Only the text fields are forced to upper case; the rate edits are left as typed.
    for (TDBEdit *e : {DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6, DBEdit7, DBEdit8, DBEdit9})
        e->SetCharCase(TDBEdit::ecUpperCase);

    onEnter(DBEdit9, [this] { DBEdit9Enter(); });
    onExit(DBEdit9, [this] { DBEdit9Exit(); });

    // Inicializa must come after every control exists, because it disables the entry controls and
    // opens the data set.
    Inicializa();

    // Collection mode names some rates after what they hold there.
    if (LeParametro(parametros::cbSisCobranca) == QLatin1String("S")) {
        Rotulo(QStringLiteral("ADVALOREM"))->setText(QStringLiteral("Tx.Serviço"));
        Rotulo(QStringLiteral("IOF"))->setText(QStringLiteral("Float 1 (%)"));
        Rotulo(QStringLiteral("IOF_AD"))->setText(QStringLiteral("Float 2 (%)"));
        Rotulo(QStringLiteral("VLFLOAT"))->setText(QStringLiteral("Tx Cobrança(%)"));
        Rotulo(QStringLiteral("FATOR"))->setText(QStringLiteral("TaCob"));
    }
}

QWidget *T_frmEditCedente::CampoFoco() const
{
    // NOME is the first field in the tab order, so insert and edit start there.
    return DBEdit2;
}

void T_frmEditCedente::AbreBusca()
{
    // The search window answers through DefineCodigoBusca; the base then moves to that code.
    registers::BuscaCedente(this, core::TagCadastroCedente);
}

void T_frmEditCedente::NovoRegistro()
{
    auto &cds = *ClientDataSet1;
    // ProximoCodigo raises the database's message on failure, which leaves the remaining defaults
    // unset.
    cds.FieldByName(QStringLiteral("CODIGO"))->setAsInteger(ProximoCodigo());
    cds.FieldByName(QStringLiteral("LIMITE_OPERACIONAL"))->setAsInteger(1);
    cds.FieldByName(QStringLiteral("CODIGO_NATUREZA"))->setAsInteger(1);
    cds.FieldByName(QStringLiteral("NECESSITA_LIBERACAO"))->setAsString(QStringLiteral("N"));
}

void T_frmEditCedente::PreencheObrigatorios()
{
    auto &cds = *ClientDataSet1;
    // In browse state there is no record being written, so nothing is filled.
    if (cds.State() != platform::dsInsert && cds.State() != platform::dsEdit)
        return;
    auto vazio = [&cds](const char *name) { return cds.FieldByName(QString::fromLatin1(name))->IsNull(); };
    if (vazio("LIMITE_OPERACIONAL"))
        cds.FieldByName(QStringLiteral("LIMITE_OPERACIONAL"))->setAsInteger(1);
    if (vazio("CODIGO_NATUREZA"))
        cds.FieldByName(QStringLiteral("CODIGO_NATUREZA"))->setAsInteger(1);
    if (vazio("NECESSITA_LIBERACAO"))
        cds.FieldByName(QStringLiteral("NECESSITA_LIBERACAO"))->setAsString(QStringLiteral("N"));
    // SIMPLES is not marked required, yet it defaults to "N" here as well.
    if (vazio("SIMPLES"))
        cds.FieldByName(QStringLiteral("SIMPLES"))->setAsString(QStringLiteral("N"));
}

void T_frmEditCedente::AntesDeGravar()
{
    // The values the database requires are filled in whatever stores the
    // record, so that a record stored by moving to another one can be written.
    TEditCadastro::AntesDeGravar();
    // The base runs first, so a new record has its code before the defaults are checked.
    PreencheObrigatorios();
}

void T_frmEditCedente::_sbtnSalvarClick()
{
    // Fills the required values on the current record before AplicaAlteracoes posts it and writes
    // the pending changes.
    PreencheObrigatorios();
    AplicaAlteracoes();
}

void T_frmEditCedente::DefineMascaraCgc(const QString &mask)
{
    platform::Field *cgc = ClientDataSet1->FieldByName(QStringLiteral("CGC"));
    // Skipping an unchanged mask avoids refreshing the edit's displayed text needlessly.
    if (cgc->EditMask() == mask)
        return;
    cgc->setEditMask(mask);
    DBEdit9->RefreshField();
}

void T_frmEditCedente::DBEdit9Enter()
{
    // Without a mask, either a CPF or a CNPJ can be typed freely on entry.
    DefineMascaraCgc(QString());
}

void T_frmEditCedente::DBEdit9Exit()
{
    platform::Field *cgc = ClientDataSet1->FieldByName(QStringLiteral("CGC"));
    const QString texto = cgc->AsString();
    // An empty document is accepted without validation.
    if (texto.trimmed().isEmpty())
        return;
    // Only the digits are stored, whatever was typed; their number tells
    // the kind of document.
    const QString digitos = SoNumeros(texto);
    const auto estado = ClientDataSet1->State();
    // The field is rewritten only while the record is inserted or edited, and only when the text
    // changed: "123.456.789-09" becomes "12345678909".
    if (digitos != texto && (estado == platform::dsInsert || estado == platform::dsEdit))
        cgc->setAsString(digitos);
    bool valido = true;
    // 11 digits are taken as a CPF; 14 get the CNPJ mask; any other count is still checked as a
    // CNPJ, with the mask left as it is.
    if (digitos.size() == 11) {
        DefineMascaraCgc(kMascaraCpf);
        if (!ValidaCPF(digitos)) {
            ShowMessage(QStringLiteral("CPF Inválido!"));
            valido = false;
        }
    } else {
        if (digitos.size() == 14)
            DefineMascaraCgc(kMascaraCnpj);
        if (!ValidaCNPJ(digitos)) {
            ShowMessage(QStringLiteral("CNPJ Inválido!"));
            valido = false;
        }
    }
    // Focus goes back only to an enabled edit; while browsing, the edit is disabled and the
    // message alone is shown.
    if (!valido && DBEdit9->isEnabled()) {
        // Back in the edit, as on entering it: without a mask, so that a
        // document of the other kind can be typed.
        DefineMascaraCgc(QString());
        DBEdit9->setFocus(Qt::OtherFocusReason);
    }
}

void T_frmEditCedente::AposRolar()
{
    const QString texto = ClientDataSet1->FieldByName(QStringLiteral("CGC"))->AsString();
    // Stored values hold only digits, so a length of 11 means a CPF; any other length, including
    // an empty value, gets the CNPJ mask.
    DefineMascaraCgc(texto.size() == 11 ? kMascaraCpf : kMascaraCnpj);
}

namespace registers {
T_frmEditCedente *AbreCadastroCedente()
{
    // The window becomes the latest child window of its class, centred on the main window.
    return AbreCadastro<T_frmEditCedente>();
}
} // namespace registers

/*
 * Edits debtors and keeps their document (CPF or CNPJ) consistent. Entering its edit drops the
 * mask. Leaving it stores only the digits, picks the mask by digit count, optionally validates the
 * document and, for a new debtor, refuses one already registered. The save repeats the duplicate
 * check, gives the new row its code and writes the changes; AntesDeGravar repeats the check on any
 * other save path. BeforeUpdateRecord reserves the document inside the insert, and m_cgcRecusado
 * carries a refusal from the exit handler back to the save.
 */
#include "registers/edit_sacado.h"

#include "core/parametros.h"
#include "core/sacado.h"
#include "core/utils.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/text/error.h"
#include "registers/bus_sac.h"
#include "registers/db_controls.h"

namespace {
// The CNPJ mask's formatted text is 18 characters long, the size given to CGC below.
const QString kMascaraCpf = QStringLiteral("999.999.999-99;0;_");
const QString kMascaraCnpj = QStringLiteral("99.999.999/9999-99;0;_");
} // namespace

T_frmEditSacado::T_frmEditSacado(QWidget *parent)
    : TEditCadastro(QStringLiteral("_frmEditSacado"), QStringLiteral("Cadastro de Emitente"), parent)
{
    DefineTabela(QStringLiteral("select CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, TELEFONE, CGC from SACADOS"
                                "\norder by codigo"),
                 QStringLiteral("SACADOS"), QStringLiteral("SELECT MAX(CODIGO) FROM SACADOS"));
    auto &cds = *ClientDataSet1;
    const struct {
        const char *field;
        int size;
        const char *label;
    } textos[] = {{"NOME", 40, "NOME"},     {"ENDERECO", 40, "ENDERECO"}, {"BAIRRO", 30, "BAIRRO"},
                  {"CIDADE", 30, "CIDADE"}, {"ESTADO", 2, "ESTADO"},      {"CEP", 10, "CEP"},
                  {"TELEFONE", 14, "TELEFONE"}, {"CGC", 18, "CNPJ/CPF"}};
    // Sizes and captions for every text column.
    for (const auto &t : textos)
        cds.fieldSetting(QString::fromLatin1(t.field)).setSize(t.size).setDisplayLabel(QString::fromUtf8(t.label));

    // The document edit is created first and is the one CampoFoco returns, so a debtor is entered
    // starting at the document.
    DBEdit9 = NovoCampo(QStringLiteral("DBEdit9"), QStringLiteral("CGC"), QStringLiteral("CNPJ/CPF"), 1, 0);
    DBEdit2 = NovoCampo(QStringLiteral("DBEdit2"), QStringLiteral("NOME"), QStringLiteral("NOME"), 2, 0);
    DBEdit3 = NovoCampo(QStringLiteral("DBEdit3"), QStringLiteral("ENDERECO"), QStringLiteral("ENDERECO"), 3, 0);
    DBEdit4 = NovoCampo(QStringLiteral("DBEdit4"), QStringLiteral("BAIRRO"), QStringLiteral("BAIRRO"), 4, 0);
    DBEdit5 = NovoCampo(QStringLiteral("DBEdit5"), QStringLiteral("CIDADE"), QStringLiteral("CIDADE"), 5, 0);
    DBEdit6 = NovoCampo(QStringLiteral("DBEdit6"), QStringLiteral("ESTADO"), QStringLiteral("ESTADO"), 6, 0);
    DBEdit7 = NovoCampo(QStringLiteral("DBEdit7"), QStringLiteral("CEP"), QStringLiteral("CEP"), 7, 0);
    DBEdit8 = NovoCampo(QStringLiteral("DBEdit8"), QStringLiteral("TELEFONE"), QStringLiteral("TELEFONE"), 8, 0);
    // All eight edits upper-case what is typed.
    for (TDBEdit *e : {DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6, DBEdit7, DBEdit8, DBEdit9})
        e->SetCharCase(TDBEdit::ecUpperCase);

    // The document is held and looked up again inside the transaction that
    // stores a new debtor: two desks registering one document at the same
    // moment store it once.
    cds.BeforeUpdateRecord = [](platform::UpdateStatus kind, const QVariantMap &values) {
        // Only inserts reserve; an edited debtor keeps its document without a new reservation. The
        // value is cut to the column's 18 characters.
        if (kind == platform::usInserted)
            ReservaDocumentoSacado(values.value(QStringLiteral("CGC")).toString().left(18));
    };

    onEnter(DBEdit9, [this] { DBEdit9Enter(); });
    // The flag stays set when the check refuses the document (raises).
    onExit(DBEdit9, [this] {
        // Set before the check, so an exception out of DBEdit9Exit skips the reset and leaves it
        // true; it returns to false only when the exit completes.
        m_cgcRecusado = true;
        DBEdit9Exit();
        m_cgcRecusado = false;
    });
    Inicializa();
}

QWidget *T_frmEditSacado::CampoFoco() const
{
    return DBEdit9;
}

void T_frmEditSacado::AbreBusca()
{
    registers::BuscaSacado(this, core::TagCadastroSacado);
}

void T_frmEditSacado::DefineMascaraCgc(const QString &mask)
{
    platform::Field *cgc = ClientDataSet1->FieldByName(QStringLiteral("CGC"));
    // Skipping an unchanged mask avoids refreshing the edit on every entry and exit.
    if (cgc->EditMask() == mask)
        return;
    cgc->setEditMask(mask);
    DBEdit9->RefreshField();
}

void T_frmEditSacado::DBEdit9Enter()
{
    DefineMascaraCgc(QString());
}

void T_frmEditSacado::DBEdit9Exit()
{
    platform::Field *cgc = ClientDataSet1->FieldByName(QStringLiteral("CGC"));
    const auto estado = ClientDataSet1->State();
    const bool editando = estado == platform::dsInsert || estado == platform::dsEdit;
    // Only the digits are stored; their number tells the kind of document.
    const QString digitos = SoNumeros(cgc->AsString());
    // Digits replace the text only while editing and only when they differ from a non-blank value;
    // for example "123.456.789-09" is stored as "12345678909".
    if (editando && digitos != cgc->AsString() && !cgc->AsString().trimmed().isEmpty())
        cgc->setAsString(digitos);

    auto recusa = [this](const QString &message) {
        if (DBEdit9->isEnabled()) {
            // Back in the edit, as on entering it: without a mask, so that
            // a document of the other kind can be typed.
            DefineMascaraCgc(QString());
            DBEdit9->setFocus(Qt::OtherFocusReason);
        }
        throw platform::Error(message);
    };
    // The setting is read on every exit. Lengths other than 11 or 14 get neither a new mask nor a
    // check; for example, 12 digits keep the empty mask set on entry.
    const bool confere = LeParametro(parametros::TIP_ENT_TITULOS_Relatorios) == QLatin1String("P");
    if (digitos.size() == 11) {
        DefineMascaraCgc(kMascaraCpf);
        if (confere && !ValidaCPF(digitos))
            recusa(QStringLiteral("CPF Inválido!"));
    } else if (digitos.size() == 14) {
        DefineMascaraCgc(kMascaraCnpj);
        if (confere && !ValidaCNPJ(digitos))
            recusa(QStringLiteral("CNPJ Inválido!"));
    }

    // A debtor without a document duplicates nobody.
    if (estado == platform::dsInsert && !cgc->AsString().trimmed().isEmpty()) {
        // In insert state the stored text already holds the digits, so the lookup uses them.
        TSacado sacado;
        sacado.Cgc = cgc->AsString().left(18);
        sacado.BuscaCgc();
        if (sacado.Encontrado)
            recusa(QStringLiteral("Sacado ") + sacado.Nome + QStringLiteral(" já Cadastrado"));
    }
}

void T_frmEditSacado::_sbtnSalvarClick()
{
    // Leaving the document edit runs its checks; a refused document stops
    // the save there.
    m_cgcRecusado = false;
    // Moving the focus runs the document edit's exit handler when that edit has the focus;
    // otherwise nothing runs and the flag stays false.
    DBEdit3->setFocus(Qt::OtherFocusReason);
    if (m_cgcRecusado)
        return;
    auto &cds = *ClientDataSet1;
    if (cds.State() == platform::dsInsert) {
        // The record is updated and checked before it gets the next code, so a refused duplicate
        // is given no code.
        cds.UpdateRecord();
        RecusaDuplicado();
        cds.FieldByName(QStringLiteral("CODIGO"))->setAsInteger(ProximoCodigo());
    }
    AplicaAlteracoes();
    // The edits are disabled once the changes are written.
    HabilitaCampos(this, false);
}

void T_frmEditSacado::RecusaDuplicado()
{
    // A debtor without a document duplicates nobody.
    const QString documento = ClientDataSet1->FieldByName(QStringLiteral("CGC"))->AsString();
    if (documento.trimmed().isEmpty())
        return;
    TSacado sacado;
    sacado.Cgc = documento.left(18);
    sacado.BuscaCgc();
    if (sacado.Encontrado)
        throw platform::Error(QStringLiteral("Sacado já Cadastrado"));
}

void T_frmEditSacado::AntesDeGravar()
{
    // Only inserts are checked; editing an existing debtor never compares its document.
    if (ClientDataSet1->State() == platform::dsInsert)
        RecusaDuplicado();
    TEditCadastro::AntesDeGravar();
}

void T_frmEditSacado::AposRolar()
{
    const QString texto = ClientDataSet1->FieldByName(QStringLiteral("CGC"))->AsString();
    // The stored length picks the mask after moving to another record; other lengths leave the
    // current mask in place.
    if (texto.size() == 11)
        DefineMascaraCgc(kMascaraCpf);
    else if (texto.size() == 14)
        DefineMascaraCgc(kMascaraCnpj);
}

namespace registers {
T_frmEditSacado *AbreCadastroSacado()
{
    return AbreCadastro<T_frmEditSacado>();
}
} // namespace registers

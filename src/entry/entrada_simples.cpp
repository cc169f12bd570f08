/*
 * Runs a window where the operator picks an assignor, types a proposal title by title into a list
 * held in CDS, sees its totals, prints it and saves it as one operation. F2 takes the assignor
 * from the lookup combo, fills its stored rates from Q_Cedentes and enables the rate and title
 * boxes. Leaving the document or debtor-name edit checks the typed title and, once confirmed,
 * appends a row with its term and net value worked out. CalculaTotais walks CDS with the window's
 * rates and fills the total labels; the popup menu rewrites one field of the current row and
 * recomputes that row; SalvarProposta reserves an operation number and writes every row through
 * SalvaPropostaEmTransacao, then empties the list. CodigoCedente is the state most methods test:
 * zero means no assignor, and AtualizaCores paints the input controls grey.
 */
#include "entry/entrada_simples.h"

#include "core/documento.h"

#include "controls/calc_edit.h"
#include "controls/date_edit.h"
#include "controls/ex_db_lookup.h"
#include "controls/ex_label.h"
#include "core/calculos.h"
#include "core/parametros.h"
#include "core/sacado.h"
#include "core/utils.h"
#include "entry/controles.h"
#include "entry/insercao_movimento.h"
#include "entry/proposta_matricial.h"
#include "entry/transacao_proposta.h"
#include "platform/data/datasource.h"
#include "platform/data/gridmodel.h"
#include "platform/text/error.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/mdi.h"
#include "registers/janela.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

using platform::DataSet;
using platform::FieldType;

namespace {

// What the masked edit's text reads when a CPF or CNPJ mask holds nothing.
const QString CpfVazio = QStringLiteral("   .   .   -  ");
const QString CnpjVazio = QStringLiteral("  .   .   /    -  ");
// These are the background colours of the input controls: grey while CodigoCedente is 0 and white
// once an assignor is chosen. AtualizaCores picks one of the two.
const QColor CorSemCedente(0xC0, 0xC0, 0xC0);
const QColor CorComCedente(0xFF, 0xFF, 0xFF);

// The grid shows nothing of a walk over the list, and the list keeps the
// row the operator was on.
class PercursoLista {
public:
    // The bookmark is taken before the grid is frozen, so it marks the row the operator was on.
    // Create one guard just before a First/Next loop over the dataset and let it die right after
    // the loop.
    explicit PercursoLista(DataSet &dataSet) : m_dataSet(dataSet), m_marca(dataSet.GetBookmark())
    {
        m_dataSet.DisableControls();
    }
    ~PercursoLista()
    {
        // A null bookmark (the list was empty when the walk began) or one whose row is gone is not
        // used, and the dataset stays where the walk ended. Controls are re-enabled in every case,
        // also when the walk throws.
        if (!m_marca.isNull() && m_dataSet.BookmarkValid(m_marca))
            m_dataSet.GotoBookmark(m_marca);
        m_dataSet.EnableControls();
    }
    PercursoLista(const PercursoLista &) = delete;
    PercursoLista &operator=(const PercursoLista &) = delete;

private:
    DataSet &m_dataSet;
    platform::Bookmark m_marca;
};

// Whole days as the framework rounds them (halves to even).
int Arredonda(double value)
{
    // std::nearbyint rounds in the current rounding mode, which is to nearest with ties to even by
    // default: 2.5 gives 2, 3.5 gives 4 and 2.6 gives 3.
    return int(std::nearbyint(value));
}

// Both roles are set: Base colours the text area of edits and combos, and Window the background of
// widgets such as check boxes.
void PintaFundo(QWidget *w, const QColor &cor)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, cor);
    p.setColor(QPalette::Window, cor);
    w->setPalette(p);
}

} // namespace

// ---------------------------------------------------------------------------
// Building the window

TfEntradaSimples::TfEntradaSimples(QWidget *parent)
    : platform::Form(parent),
      // What is saved: the list and its assignor.
      m_gravacao([this] { return RetratoDaLista(CDS) + QByteArray::number(CodigoCedente); })
{
    setObjectName(QStringLiteral("fEntradaSimples"));
    setWindowTitle(QStringLiteral("sistema de Cobrança"));
    // The datasets must exist before the controls, because the lookup combos and the grid are
    // bound to DataSource1, dsTitulos and CDS while they are built. The assignor list and the
    // title kinds are opened only after both steps.
    criaDados();
    criaControles();
    Q_Cedentes.Open();
    RecarregaTitulos();
    // With no assignor yet, the rate and title boxes stay disabled until SelecionaCedente takes a
    // non-zero code, and AtualizaCores paints the inputs grey.
    GroupBox2->setEnabled(false);
    GroupBox3->setEnabled(false);
    AtualizaCores();
}

TfEntradaSimples::~TfEntradaSimples() = default;

void TfEntradaSimples::criaDados()
{
    Q_Cedentes.setObjectName(QStringLiteral("Q_Cedentes"));
    Q_Cedentes.setConnection(Conexao());
    // The combo shows NOME and keys on CODIGO. MostraCedente reads CGC, DATA_RENOVACAO and the
    // rate columns from the same row.
    Q_Cedentes.setCommandText(
        QStringLiteral("select CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, TELEFONE, CGC, SIMPLES, "
                       "NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, CODIGO_NATUREZA, advalorem, iss, "
                       "DATA_RENOVACAO,desp_ope, iof, iof_ad, desp_ser, vlfloat, fator, TIPOCALCULO from CEDENTES"));
    Titulos.setObjectName(QStringLiteral("Titulos"));
    Titulos.setConnection(Conexao());
    Titulos.setCommandText(QStringLiteral("Select * from Titulos"));
    DataSource1 = new platform::DataSource(&Q_Cedentes, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    dsTitulos = new platform::DataSource(&Titulos, this);
    dsTitulos->setObjectName(QStringLiteral("dsTitulos"));

    // The proposal list, held only in the window: one row per title. Dias and Liquido are always
    // computed from the row's dates, Comp (the float), Fator and Valor, either when the title is
    // added or when the popup menu changes it.
    CDS.setObjectName(QStringLiteral("CDS"));
    CDS.addField(QStringLiteral("DT_Entrada"), FieldType::Date)->setDisplayWidth(10);
    CDS.addField(QStringLiteral("Dt_Vencimento"), FieldType::Date)->setDisplayWidth(10);
    CDS.addField(QStringLiteral("Valor"), FieldType::Float)->setDisplayFormat(QStringLiteral("#,##0.00"));
    CDS.addField(QStringLiteral("Liquido"), FieldType::Float)->setDisplayFormat(QStringLiteral("#,##0.00"));
    CDS.addField(QStringLiteral("Fator"), FieldType::Float);
    CDS.addField(QStringLiteral("Dias"), FieldType::Integer);
    CDS.addField(QStringLiteral("Comp"), FieldType::Float);
    CDS.addField(QStringLiteral("CPF_CNPJ"), FieldType::String, 18);
    CDS.addField(QStringLiteral("Nome"), FieldType::String, 35);
    CDS.addField(QStringLiteral("Tipo"), FieldType::String, 1);
    CDS.addField(QStringLiteral("Cpmf"), FieldType::Float)->setDisplayLabel(QStringLiteral("Iof.Ad"));
    CDS.addField(QStringLiteral("Iof"), FieldType::Float);
    CDS.addField(QStringLiteral("DespCh"), FieldType::Float)->setVisible(false);
    CDS.addField(QStringLiteral("DespDp"), FieldType::Float)->setVisible(false);
    // The list opens empty. SalvarProposta empties it again after a successful save by closing and
    // reopening it.
    CDS.Open();
}

void TfEntradaSimples::criaControles()
{
    auto *principal = new QVBoxLayout(this);
    principal->setSizeConstraint(QLayout::SetFixedSize); // a fixed-size window

    auto *topo = new QHBoxLayout;
    principal->addLayout(topo);

    // ---- the assignor
    GroupBox1 = new QGroupBox(QStringLiteral("[ Dados do Cedente ]"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *lc = new QGridLayout(GroupBox1);
    // The key of the chosen line is CODIGO, which SelecionaCedente reads through ChaveCedente. The
    // text shown is NOME, which imprime and FormCloseQuery take as the assignor's name.
    edtCedente = new TExDBLookupCombo(GroupBox1);
    edtCedente->setObjectName(QStringLiteral("edtCedente"));
    edtCedente->SetLookupSource(DataSource1);
    edtCedente->SetLookupField(QStringLiteral("CODIGO"));
    edtCedente->SetLookupDisplay(QStringLiteral("NOME"));
    edtCedente->SetDropDownCount(8);
    edtCedente->setMinimumWidth(280);
    edtCodCed = new QLineEdit(GroupBox1);
    edtCodCed->setObjectName(QStringLiteral("edtCodCed"));
    edtCodCed->setMaximumWidth(60);
    lbl_cnpj = platform::NewLabel(GroupBox1, QStringLiteral("CNPJ:"), "lbl_cnpj");
    lbl_datarenovacao = platform::NewLabel(GroupBox1, QStringLiteral("  /  /    "), "lbl_datarenovacao");
    lbl_disponivel = platform::NewLabel(GroupBox1, QStringLiteral("Disponivel"), "lbl_disponivel");
    lc->addWidget(platform::NewLabel(GroupBox1, QStringLiteral("Razão Social:"), "Label1"), 0, 0);
    lc->addWidget(edtCedente, 0, 1, 1, 3);
    lc->addWidget(edtCodCed, 0, 4);
    lc->addWidget(lbl_cnpj, 1, 0, 1, 2);
    lc->addWidget(platform::NewLabel(GroupBox1, QStringLiteral("Data de Renovação:"), "Label2"), 1, 2);
    lc->addWidget(lbl_datarenovacao, 1, 3);
    lc->addWidget(platform::NewLabel(GroupBox1, QStringLiteral("Limite Operacional:"), "Label3"), 2, 0);
    lc->addWidget(lbl_disponivel, 2, 1);
    topo->addWidget(GroupBox1, 1);

    // ---- the operation's rates
    GroupBox2 = new QGroupBox(QStringLiteral("[ Dados da Operação ]"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto *lo = new QGridLayout(GroupBox2);
    // The rates keep four decimal places. EdtPIof's format shows at least four decimals, and up to
    // eight.
    EdtPAdv = NovoCalcEdit(GroupBox2, "EdtPAdv", QStringLiteral(",0.00##"), 4);
    EdtPIss = NovoCalcEdit(GroupBox2, "EdtPIss", QStringLiteral(",0.00##"), 4);
    EdtPIof = NovoCalcEdit(GroupBox2, "EdtPIof", QStringLiteral(",0.0000####"), 4);
    EdtPCpmf = NovoCalcEdit(GroupBox2, "EdtPCpmf", QStringLiteral(",0.00##"), 4);
    EdtOperacao = NovoCalcEdit(GroupBox2, "EdtOperacao", QStringLiteral(",0.00##"), 4);
    EdtSer = NovoCalcEdit(GroupBox2, "EdtSer", QStringLiteral(",0.00##"), 4);
    cbPorTitulo = new QCheckBox(QStringLiteral("Por Título"), GroupBox2);
    cbPorTitulo->setObjectName(QStringLiteral("cbPorTitulo"));
    chkJuros = new QCheckBox(QStringLiteral("Juros Simples"), GroupBox2);
    chkJuros->setObjectName(QStringLiteral("chkJuros"));
    lbl_advlorem = platform::NewLabel(GroupBox2, QStringLiteral("0,00"), "lbl_advlorem");
    lbl_iss = platform::NewLabel(GroupBox2, QStringLiteral("0,00"), "lbl_iss");
    lbl_iof = platform::NewLabel(GroupBox2, QStringLiteral("0,00"), "lbl_iof");
    lbl_cpmf = platform::NewLabel(GroupBox2, QStringLiteral("0,00"), "lbl_cpmf");
    lbl_despesaservico = platform::NewLabel(GroupBox2, QStringLiteral("0,00"), "lbl_despesaservico");
    for (QLabel *l : {lbl_advlorem, lbl_iss, lbl_iof, lbl_cpmf, lbl_despesaservico}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(70);
    }
    // Each entry lays out one grid row: the rate's label, its edit and the label where
    // CalculaTotais writes the resulting amount. Entry i goes to row i of the box.
    const struct {
        const char *rotulo;
        TExCalcEdit *edit;
        QLabel *valor;
    } taxas[] = {{"Tx. Serviço.:", EdtPAdv, lbl_advlorem},
                 {"ISS:", EdtPIss, lbl_iss},
                 {"IOF:", EdtPIof, lbl_iof},
                 {"IOF Ad:", EdtPCpmf, lbl_cpmf}};
    for (int i = 0; i < 4; ++i) {
        // fromUtf8 is used because the label texts are UTF-8 literals and one holds a non-ASCII
        // letter.
        lo->addWidget(platform::NewLabel(GroupBox2, QString::fromUtf8(taxas[i].rotulo)), i, 0);
        lo->addWidget(taxas[i].edit, i, 1);
        lo->addWidget(taxas[i].valor, i, 2);
    }
    lo->addWidget(platform::NewLabel(GroupBox2, QStringLiteral("Desp. Operação:")), 0, 3);
    lo->addWidget(EdtOperacao, 0, 4);
    lo->addWidget(platform::NewLabel(GroupBox2, QStringLiteral("Desp. Serviço:")), 1, 3);
    lo->addWidget(EdtSer, 1, 4);
    lo->addWidget(lbl_despesaservico, 1, 5);
    lo->addWidget(cbPorTitulo, 2, 4);
    lo->addWidget(chkJuros, 3, 4);
    topo->addWidget(GroupBox2);

    // ---- the title being typed
    GroupBox3 = new QGroupBox(QStringLiteral("[ Titulos ]"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    auto *lt = new QGridLayout(GroupBox3);
    // The float is a count of days and shows no decimals. The factor keeps four decimals, like the
    // rates.
    EdtFloat = NovoCalcEdit(GroupBox3, "EdtFloat", QStringLiteral(",0"), 0);
    EdtFator = NovoCalcEdit(GroupBox3, "EdtFator", QStringLiteral(",0.00##"), 4);
    DTEntrada = new TDateEdit(GroupBox3);
    DTEntrada->setObjectName(QStringLiteral("DTEntrada"));
    DTEntrada->SetDefaultToday(true);
    DTEntrada->SetCheckOnExit(true);
    cbTipoTitulo = new TExDBLookupCombo(GroupBox3);
    cbTipoTitulo->setObjectName(QStringLiteral("cbTipoTitulo"));
    cbTipoTitulo->SetLookupSource(dsTitulos);
    cbTipoTitulo->SetLookupField(QStringLiteral("CODIGO"));
    cbTipoTitulo->SetLookupDisplay(QStringLiteral("DESCRICAO"));
    cbTipoTitulo->SetDropDownCount(8);
    cbTipoTitulo->setMinimumWidth(150);
    // The kinds are read anew each time the list drops down.
    connect(cbTipoTitulo, &TExDBLookupCombo::dropDown, this, platform::Guard([this] { RecarregaTitulos(); }));
    DTVencimento = new TDateEdit(GroupBox3);
    DTVencimento->setObjectName(QStringLiteral("DTVencimento"));
    DTVencimento->SetDefaultToday(true);
    DTVencimento->SetCheckOnExit(true);
    // Both dates start with today.
    DTEntrada->SetDate(QDate());
    DTVencimento->SetDate(QDate());
    EdtValor = NovoCalcEdit(GroupBox3, "EdtValor", QStringLiteral(",0.00"), 2);
    edt_cpf_cnpj = new TMaskEdit(GroupBox3);
    edt_cpf_cnpj->setObjectName(QStringLiteral("edt_cpf_cnpj"));
    edt_NomeSacado = new QLineEdit(GroupBox3);
    edt_NomeSacado->setObjectName(QStringLiteral("edt_NomeSacado"));
    edt_NomeSacado->setMaxLength(35); // the list keeps 35 characters of the name
    edt_NomeSacado->setMinimumWidth(260);
    {
        QFont f = edt_NomeSacado->font();
        f.setBold(true);
        edt_NomeSacado->setFont(f);
        QPalette p = edt_NomeSacado->palette();
        p.setColor(QPalette::Text, Qt::blue);
        edt_NomeSacado->setPalette(p);
    }
    const QList<QPair<QString, QWidget *>> campos{{QStringLiteral("Float"), EdtFloat},
                                                  {QStringLiteral("Fator"), EdtFator},
                                                  {QStringLiteral("Entrada"), DTEntrada},
                                                  {QStringLiteral("Tipo Título"), cbTipoTitulo},
                                                  {QStringLiteral("Vencimento"), DTVencimento},
                                                  {QStringLiteral("Valor"), EdtValor},
                                                  {QStringLiteral("CPF/CNPJ (opc)"), edt_cpf_cnpj},
                                                  {QStringLiteral("Nome do Sacado"), edt_NomeSacado}};
    // The fields as wide as what they hold, in the font in use.
    LargurasDosCamposDoTitulo(EdtFloat, EdtFator, DTEntrada, DTVencimento, EdtValor);
    LarguraDoTexto(edt_cpf_cnpj, QStringLiteral("99.999.999/9999-99"));
    // Each title field gets its label in row 0 and its edit in row 1, one column per field. The
    // tab order is chained from each field to the next, so Tab runs left to right and ends on the
    // debtor's name, whose leaving adds the title.
    for (int i = 0; i < campos.size(); ++i) {
        lt->addWidget(platform::NewLabel(GroupBox3, campos[i].first), 0, i);
        lt->addWidget(campos[i].second, 1, i);
        if (i > 0)
            setTabOrder(campos[i - 1].second, campos[i].second);
    }
    principal->addWidget(GroupBox3);

    // ---- totals
    auto *pnlTotais = new QFrame(this);
    pnlTotais->setObjectName(QStringLiteral("Panel1"));
    pnlTotais->setFrameShape(QFrame::StyledPanel);
    auto *ltot = new QGridLayout(pnlTotais);
    lbl_qttitulos = platform::Named(new TExLabel(QStringLiteral("0"), pnlTotais), "lbl_qttitulos");
    lbl_prazomedio = platform::Named(new TExLabel(QStringLiteral("0,00"), pnlTotais), "lbl_prazomedio");
    lbl_face = platform::Named(new TExLabel(QStringLiteral("0,00"), pnlTotais), "lbl_face");
    lbl_compra = platform::Named(new TExLabel(QStringLiteral("0,00"), pnlTotais), "lbl_compra");
    lbl_diferencial = platform::Named(new TExLabel(QStringLiteral("0,00"), pnlTotais), "lbl_diferencial");
    lbl_liquido_final = platform::Named(new TExLabel(QStringLiteral("0,00"), pnlTotais), "lbl_liquido_final");
    const QList<QPair<QString, TExLabel *>> totais{
        {QStringLiteral("Qt Títulos.:"), lbl_qttitulos}, {QStringLiteral("Prazo Médio.:"), lbl_prazomedio},
        {QStringLiteral("Total.:"), lbl_face},           {QStringLiteral("Deduções.:"), lbl_compra},
        {QStringLiteral("Rec.Serviço.:"), lbl_diferencial}, {QStringLiteral("Valor Final.:"), lbl_liquido_final}};
    // The six totals sit in two rows of three label/value pairs. For i = 4 (Rec.Serviço.), the row
    // is 4 / 3 = 1, the label column is (4 % 3) * 2 = 2 and the value column is 3.
    for (int i = 0; i < totais.size(); ++i) {
        totais[i].second->SetAlignment(Qt::AlignRight);
        totais[i].second->setMinimumWidth(100);
        auto *rotulo = new TExLabel(totais[i].first, pnlTotais);
        // The captions are named ExLabel1 to ExLabel6, in the order of the list above.
        rotulo->setObjectName(QStringLiteral("ExLabel%1").arg(i + 1));
        ltot->addWidget(rotulo, i / 3, (i % 3) * 2);
        ltot->addWidget(totais[i].second, i / 3, (i % 3) * 2 + 1);
    }
    principal->addWidget(pnlTotais);

    // ---- the list
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setMinimumHeight(200);
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    DS = new platform::DataGridModel(&CDS, this);
    DS->setObjectName(QStringLiteral("DS"));
    // The dates, value, factor and float change through the popup menu,
    // which recomputes the row's term and net value with them; the term and
    // net value are never typed. The rest, the bank expenses above all, is
    // typed in the grid.
    // Each column as wide as its title or the widest text it shows, in the
    // grid's own font.
    const auto largura = [this](const QString &titulo, const QString &amostra) {
        return LarguraColuna(DBGrid1, titulo, amostra);
    };
    const QString data = QStringLiteral("00/00/0000");
    const QString valor = QStringLiteral("9.999.999,99");
    const QString taxa = QStringLiteral("99,9999");
    DS->setColumns({{QStringLiteral("DT_Entrada"), QStringLiteral("Entrada"), largura(QStringLiteral("Entrada"), data), {}, true},
                    {QStringLiteral("Dt_Vencimento"), QStringLiteral("Vencimento"),
                     largura(QStringLiteral("Vencimento"), data), {}, true},
                    {QStringLiteral("Valor"), QString(), largura(QStringLiteral("Valor"), valor), {}, true},
                    {QStringLiteral("Liquido"), QString(), largura(QStringLiteral("Liquido"), valor), {}, true},
                    {QStringLiteral("Fator"), QStringLiteral("Tacob"), largura(QStringLiteral("Tacob"), taxa), {}, true},
                    {QStringLiteral("Dias"), QString(), largura(QStringLiteral("Dias"), QStringLiteral("9999")), {}, true},
                    {QStringLiteral("Comp"), QString(), largura(QStringLiteral("Comp"), QStringLiteral("999")), {}, true},
                    {QStringLiteral("CPF_CNPJ"), QStringLiteral("Cpf/Cnpj"),
                     largura(QStringLiteral("Cpf/Cnpj"), QStringLiteral("99.999.999/9999-99"))},
                    // Debtors' names run to 35 characters here; most are shorter.
                    {QStringLiteral("Nome"), QString(), largura(QStringLiteral("Nome"), QStringLiteral("MERCADO CENTRAL DO NORTE LTDA"))},
                    {QStringLiteral("Tipo"), QString(), largura(QStringLiteral("Tipo"), QStringLiteral("D"))},
                    {QStringLiteral("Iof"), QStringLiteral("Fator 1"), largura(QStringLiteral("Fator 1"), taxa)},
                    {QStringLiteral("Cpmf"), QStringLiteral("Fator 2"), largura(QStringLiteral("Fator 2"), taxa)},
                    {QStringLiteral("DespCh"), QStringLiteral("Desp.Ch"), largura(QStringLiteral("Desp.Ch"), valor)},
                    {QStringLiteral("DespDp"), QStringLiteral("Desp.Dp"), largura(QStringLiteral("Desp.Dp"), valor)}});
    platform::DataGridBinder::bind(DBGrid1, DS);
    principal->addWidget(DBGrid1);

    // ---- buttons
    auto *botoes = new QHBoxLayout;
    BitBtn1 = platform::NewButton(this, QStringLiteral("&Recalcular Proposta - F3"), "BitBtn1");
    BitBtn3 = platform::NewButton(this, QStringLiteral("&Salvar Proposta - F5"), "BitBtn3");
    BitBtn4 = platform::NewButton(this, QStringLiteral("&Imprimir Proposta - F6"), "BitBtn4");
    BitBtn6 = platform::NewButton(this, QStringLiteral("&Imprimir Cobrança - F8"), "BitBtn6");
    btnAlterar = platform::NewButton(this, QStringLiteral("Alterar Proposta"), "btnAlterar");
    BitBtn8 = platform::NewButton(this, QStringLiteral("&Fechar"), "BitBtn8");
    for (QPushButton *b : {BitBtn1, BitBtn3, BitBtn4, BitBtn6, btnAlterar})
        botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(BitBtn8);
    principal->addLayout(botoes);

    // ---- the grid's popup menu
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each menu action first takes any cell being typed into its row through PostaGrade, so the
    // handler works on what the grid shows. The handler is then called through its member pointer,
    // inside platform::Guard.
    auto acao = [this](const QString &name, const QString &caption, void (TfEntradaSimples::*handler)()) {
        QAction *a = PopupMenu1->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, platform::Guard([this, handler] {
                    PostaGrade();
                    (this->*handler)();
                }));
        return a;
    };
    MudarDataEntrada = acao(QStringLiteral("MudarDataEntrada"), QStringLiteral("Mudar data de Entrada dos Titulos"),
                            &TfEntradaSimples::MudarDataEntradaClick);
    MudarFloat = acao(QStringLiteral("MudarFloat"), QStringLiteral("Mudar Float da Operação"),
                      &TfEntradaSimples::MudarFloatClick);
    MudarTaxa = acao(QStringLiteral("MudarTaxa"), QStringLiteral("Mudar Taxa da Operação"),
                     &TfEntradaSimples::MudarTaxaClick);
    MudarValor = acao(QStringLiteral("MudarValor"), QStringLiteral("Mudar Valor do Titulo"),
                      &TfEntradaSimples::MudarValorClick);
    ExcluirTitulo = acao(QStringLiteral("ExcluirTitulo"), QStringLiteral("Excluir Titulo Selecionado"),
                         &TfEntradaSimples::ExcluirTituloClick);
    AlterarVencimento = acao(QStringLiteral("AlterarVencimento"), QStringLiteral("Alterar Vencimento"),
                             &TfEntradaSimples::AlterarVencimentoClick);
    PopupMenu1->addSeparator();
    ExcluirTodos = acao(QStringLiteral("ExcluirTodos"), QStringLiteral("Exlcuir Todos Titulos"),
                        &TfEntradaSimples::ExcluirTodosClick);
    // The requested position comes in viewport coordinates, so it is mapped from the viewport and
    // the menu opens under the pointer.
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(pos)); });

    // ---- events
    connect(cbPorTitulo, &QCheckBox::clicked, this, platform::Guard([this] { CalculaTotais(); }));
    connect(BitBtn1, &QPushButton::clicked, this, platform::Guard([this] { CalculaTotais(); }));
    // First a cell being typed is taken, then the proposal is saved, then the colours are
    // repainted. A successful save clears CodigoCedente through LimpaTela(true), so the controls
    // turn grey; a failed one leaves them as they were.
    connect(BitBtn3, &QPushButton::clicked, this, platform::Guard([this] {
                PostaGrade();
                SalvarProposta();
                AtualizaCores();
            }));
    connect(BitBtn4, &QPushButton::clicked, this, platform::Guard([this] { BitBtn4Click(); }));
    connect(BitBtn6, &QPushButton::clicked, this, platform::Guard([this] { BitBtn6Click(); }));
    connect(BitBtn8, &QPushButton::clicked, this, platform::Guard([this] { Close(); }));
    connect(edt_cpf_cnpj, &QLineEdit::textChanged, this, platform::Guard([this] { edt_cpf_cnpjChange(); }));

    // Leaving any of the six rate edits recomputes the totals with the new rate. Leaving EdtFloat
    // or EdtFator does not, because those two only affect titles added later or rows changed
    // through the menu.
    for (TExCalcEdit *e : {EdtPAdv, EdtPIss, EdtPIof, EdtPCpmf, EdtSer, EdtOperacao})
        onExit(e, [this] { CalculaTotais(); });
    onEnter(edt_cpf_cnpj, [this] { edt_cpf_cnpjEnter(); });
    onExit(edt_cpf_cnpj, [this] { edt_cpf_cnpjExit(); });
    // Closing is never stopped by the checks of the control being left.
    setCausesExit(BitBtn8, false);
    // Leaving the name edit is the second way a title gets added, besides leaving the document
    // edit. Both run the same checks and confirmation.
    onExit(edt_NomeSacado, [this] { edt_NomeSacadoExit(); });

    // F2 confirms the assignor. F3, F5, F6 and F8 repeat the buttons whose captions name them.
    onKey(QKeyCombination(Qt::Key_F2), [this] { SelecionaCedente(); });
    onKey(QKeyCombination(Qt::Key_F3), [this] { CalculaTotais(); });
    // This does the same as BitBtn3: take the cell being typed, save, and repaint the colours.
    onKey(QKeyCombination(Qt::Key_F5), [this] {
        PostaGrade();
        SalvarProposta();
        AtualizaCores();
    });
    onKey(QKeyCombination(Qt::Key_F6), [this] { BitBtn4Click(); });
    onKey(QKeyCombination(Qt::Key_F8), [this] { BitBtn6Click(); });
}

// ---------------------------------------------------------------------------
// The lookups

QVariant TfEntradaSimples::ChaveCedente() const
{
    return edtCedente->GetKeyValue();
}

QVariant TfEntradaSimples::ChaveTipoTitulo() const
{
    return cbTipoTitulo->GetKeyValue();
}

void TfEntradaSimples::EscolheCedente(const QVariant &codigo)
{
    edtCedente->SetKeyValue(codigo);
}

void TfEntradaSimples::EscolheTipoTitulo(const QVariant &codigo)
{
    cbTipoTitulo->SetKeyValue(codigo);
}

// Closing and reopening runs 'Select * from Titulos' again, so kinds added elsewhere since the
// window opened show up in the list.
void TfEntradaSimples::RecarregaTitulos()
{
    Titulos.Close();
    Titulos.Open();
}

// ---------------------------------------------------------------------------
// The assignor

void TfEntradaSimples::SelecionaCedente()
{
    // A name typed into the combo leaves its list open on the assignor it
    // found: F2 takes that one, as Enter would have before it.
    if (edtCedente->ListVisible())
        edtCedente->CloseUp(true);
    // A null key means no assignor is chosen. The message shows, the focus stays where it is, and
    // CodigoCedente keeps whatever value it had.
    const QVariant chave = ChaveCedente();
    if (chave.isNull()) {
        erro(QStringLiteral("Selecione o Cedente."), nullptr); // nothing changes
        return;
    }
    // toInt gives 0 for a key that is not a number. A code of 0 keeps both boxes disabled and
    // skips MostraCedente, just as when no assignor is chosen.
    CodigoCedente = chave.toInt();
    BringToFront();
    GroupBox2->setEnabled(CodigoCedente != 0);
    GroupBox3->setEnabled(CodigoCedente != 0);
    if (CodigoCedente != 0) {
        MostraCedente();
        cbTipoTitulo->setFocus();
    }
    // The colours are repainted after any accepted key: white for a non-zero code, grey for 0.
    AtualizaCores();
}

void TfEntradaSimples::MostraCedente()
{
    // Locate moves Q_Cedentes to the chosen code. When no row holds that code, the labels, the
    // rates and the entry date stay as they were.
    if (!Q_Cedentes.Locate(QStringLiteral("CODIGO"), CodigoCedente))
        return;
    auto campo = [this](const char *name) { return Q_Cedentes.FieldByName(QLatin1String(name)); };
    lbl_cnpj->setText(QStringLiteral("CNPJ: ") + campo("CGC")->AsString());
    // An assignor without a renewal date shows none (not 30/12/1899).
    lbl_datarenovacao->setText(campo("DATA_RENOVACAO")->IsNull() ? QString()
                                                                 : DateToStr(campo("DATA_RENOVACAO")->AsDate()));
    // The assignor's stored rates become the window's starting values. EdtSer and EdtFator are not
    // set here and keep whatever they held.
    EdtPAdv->SetValue(campo("ADVALOREM")->AsFloat());
    EdtPIss->SetValue(campo("ISS")->AsFloat());
    EdtPCpmf->SetValue(campo("IOF_AD")->AsFloat());
    EdtPIof->SetValue(campo("IOF")->AsFloat());
    EdtOperacao->SetValue(campo("DESP_OPE")->AsFloat());
    EdtFloat->SetValue(campo("VLFLOAT")->AsFloat());
    // The entry date goes back to today each time an assignor is chosen, whatever was typed
    // before.
    DTEntrada->SetDate(QDate::currentDate());
    cbTipoTitulo->setFocus();
}

void TfEntradaSimples::AtualizaCores()
{
    const QColor cor = CodigoCedente != 0 ? CorComCedente : CorSemCedente;
    QList<QWidget *> controles;
    // findChildren reaches every descendant, including the controls inside the group boxes. Only
    // the five input kinds are collected, so labels, buttons and plain line edits such as
    // edtCodCed and edt_NomeSacado keep their colours.
    for (QWidget *w : findChildren<QWidget *>()) {
        if (qobject_cast<TExCalcEdit *>(w) || qobject_cast<TDateEdit *>(w) || qobject_cast<TMaskEdit *>(w)
            || qobject_cast<TExDBLookupCombo *>(w) || qobject_cast<QCheckBox *>(w))
            controles << w;
    }
    for (QWidget *w : controles) {
        // Check boxes do not fill their background by default. Without this, the Window colour
        // PintaFundo sets would not show behind them.
        if (qobject_cast<QCheckBox *>(w))
            w->setAutoFillBackground(true);
        PintaFundo(w, cor);
    }
}

// ---------------------------------------------------------------------------
// Checking and adding a title

bool TfEntradaSimples::erro(const QString &message, QWidget *focus)
{
    // This always returns false, so every check in ValidaTitulo can end with return erro(...). A
    // null focus leaves the focus where it is.
    MessageDlg(message, mtError, mbOK);
    if (focus)
        focus->setFocus();
    return false;
}

QString TfEntradaSimples::modoJuros() const
{
    // The interest mode is 'E' when Juros Simples is ticked and 'S' otherwise. CalculaLiquido
    // receives the letter, both when a title is added and when a row is recomputed.
    return chkJuros->isChecked() ? QStringLiteral("E") : QStringLiteral("S");
}

void TfEntradaSimples::edt_cpf_cnpjChange()
{
    // An emptied CPF or CNPJ mask goes, so that either kind can be typed.
    const QString texto = edt_cpf_cnpj->Text();
    // Only an edit that is still masked is compared. The two texts are exactly what each mask
    // shows when it holds no digits, so deleting every digit under either mask drops the mask.
    if (edt_cpf_cnpj->IsMasked() && (texto == CpfVazio || texto == CnpjVazio))
        edt_cpf_cnpj->RemoveMask();
}

void TfEntradaSimples::edt_cpf_cnpjEnter()
{
    // The document is typed without a mask, so that a CNPJ can follow a CPF
    // (and the reverse) whatever the edit showed; leaving it masks it again.
    if (!edt_cpf_cnpj->IsMasked())
        return;
    // Whether everything is selected must be measured before unmasking, because removing the mask
    // changes the text's length. The selection is restored afterwards, so typing still replaces
    // the whole document.
    const bool tudoSelecionado =
        edt_cpf_cnpj->hasSelectedText() && edt_cpf_cnpj->selectedText().size() == edt_cpf_cnpj->text().size();
    {
        // Signals are blocked so that unmasking does not fire textChanged and run
        // edt_cpf_cnpjChange in the middle of it.
        const QSignalBlocker bloqueio(edt_cpf_cnpj);
        edt_cpf_cnpj->RemoveMask();
    }
    if (tudoSelecionado)
        edt_cpf_cnpj->selectAll();
}

bool TfEntradaSimples::DocumentoAceito()
{
    const QString texto = edt_cpf_cnpj->Text();
    // An empty document is accepted, and the title is stored without one.
    if (texto.isEmpty())
        return true;
    // The kind of document is told by its digits, so that a CPF already
    // shown with its mask (14 characters) is not taken for a CNPJ.
    const QString digitos = SoNumeros(texto);
    // With exactly eleven digits in a text longer than CpfVazio (14 characters), the default
    // RegraDocumento is used. Any other text takes the rule RegraPorDigitos gives for its digit
    // count. A rule without valida lets the document through unchecked.
    const RegraDocumento regra =
        digitos.size() == 11 && texto.size() > CpfVazio.size() ? RegraDocumento{} : RegraPorDigitos(digitos);
    if (!regra.valida)
        return true; // other lengths are not checked
    {
        const QSignalBlocker bloqueio(edt_cpf_cnpj);
        // The mask for the kind goes on and the bare digits are written into it, with signals
        // blocked. The check then reads the digits back through the mask, so the text shown and
        // the one checked are the same.
        edt_cpf_cnpj->SetEditMask(regra.mascara);
        edt_cpf_cnpj->SetText(digitos);
    }
    if (regra.valida(SoNumeros(edt_cpf_cnpj->Text())))
        return true;
    // Refused: the title waits for a document that passes (or none). The
    // edit takes the focus back without the mask and all selected, so the
    // document is typed again whole, of either kind.
    ShowMessage(regra.mensagem);
    {
        const QSignalBlocker bloqueio(edt_cpf_cnpj);
        edt_cpf_cnpj->RemoveMask();
    }
    // The focus goes back with everything selected, so leaving the edit again repeats the check
    // and adds no title until the document passes or is emptied.
    edt_cpf_cnpj->setFocus();
    edt_cpf_cnpj->selectAll();
    return false;
}

void TfEntradaSimples::edt_cpf_cnpjExit()
{
    // A refused document stops here: no title check runs and no title is added.
    if (!DocumentoAceito())
        return;
    if (ValidaTitulo())
        IncluiTitulo();
}

void TfEntradaSimples::edt_NomeSacadoExit()
{
    // The name edit turns grey whenever it is left, whether or not an assignor is chosen.
    PintaFundo(edt_NomeSacado, CorSemCedente);
    // Leaving the name runs the same checks and confirmation as leaving the document, but the
    // document itself is not checked again here.
    if (ValidaTitulo())
        IncluiTitulo();
}

bool TfEntradaSimples::ValidaTitulo()
{
    // The checks run in field order. The first failure shows its message, moves the focus to its
    // field and returns false, so one attempt gives at most one message.
    if (CodigoCedente == 0)
        return erro(QStringLiteral("Selecione o Cedente."), nullptr);
    // The float and the factor may be zero or blank unless their parameter reads 'N'. Any other
    // parameter value skips the check.
    if (LeParametro(parametros::Proposta_Float) == QLatin1String("N")
        && (EdtFloat->Value() == 0 || EdtFloat->Text().isEmpty()))
        return erro(QStringLiteral("Float não pode ser vazio."), EdtFloat);
    if (LeParametro(parametros::Aplicar_Fator_Proposta) == QLatin1String("N")
        && (EdtFator->Value() == 0 || EdtFator->Text().isEmpty()))
        return erro(QStringLiteral("Fator não pode ser vazio."), EdtFator);
    if (!DTEntrada->TextStored())
        return erro(QStringLiteral("Data de Entrada não pode ser vazio."), DTEntrada);
    if (EdtValor->Value() == 0 || EdtValor->Text().isEmpty())
        return erro(QStringLiteral("Valor não pode ser vazio."), EdtValor);
    // A title is never worth less than nothing.
    if (EdtValor->Value() < 0)
        return erro(QStringLiteral("Valor não pode ser negativo."), EdtValor);
    if (!DTVencimento->TextStored())
        return erro(QStringLiteral("Data de Vencimento não pode ser vazio."), DTVencimento);
    // Equal dates pass; only a due date before the entry date is refused.
    if (DTEntrada->Date() > DTVencimento->Date())
        return erro(QStringLiteral("Data de Vencimento não pode ser menor que a data da entrada."), DTVencimento);
    return true;
}

void TfEntradaSimples::IncluiTitulo()
{
    // Cancel adds no title, but still moves the focus to the kind and recomputes the totals, just
    // as after a title is added.
    if (MessageDlg(QStringLiteral("Deseja incluir o Título na Proposta?"), mtConfirmation, mbOK | mbCancel)
        == mrOk) {
        // Everything that may fail is worked out before the row is opened.
        const QDate entrada = DTEntrada->Date();
        const QDate vencimento = DTVencimento->Date();
        const double fator = EdtFator->Value();
        const double valor = EdtValor->Value();
        const double flutuacao = EdtFloat->Value();
        // The term uses the float rounded to whole days: 2.5 gives 2 and 3.5 gives 4. CalculaDias
        // receives the rounded float together with both dates.
        const int dias = CalculaDias(Arredonda(flutuacao), entrada, vencimento);
        const double liquido = CalculaLiquido(dias, modoJuros(), fator, valor);
        // The kind's letter; a kind not found leaves the one current before.
        const QVariant tipoEscolhido = ChaveTipoTitulo();
        if (!tipoEscolhido.isNull())
            Titulos.Locate(QStringLiteral("CODIGO"), tipoEscolhido.toInt());
        // An inactive or empty kinds table gives an empty letter. GravaProposta later stores an
        // empty letter, like any letter other than C or D, as kind 3.
        const QString tipo =
            Titulos.Active() && !Titulos.IsEmpty() ? Titulos.FieldByName(QStringLiteral("TIPO"))->AsString() : QString();

        // Append opens a new row. A failure while filling or posting cancels that row and
        // rethrows, so no half-filled row stays in the list.
        CDS.Append();
        try {
            CDS.FieldByName(QStringLiteral("CPF_CNPJ"))->setAsString(edt_cpf_cnpj->Text());
            CDS.FieldByName(QStringLiteral("Nome"))->setAsString(edt_NomeSacado->text());
            CDS.FieldByName(QStringLiteral("DT_Entrada"))->setValue(entrada);
            CDS.FieldByName(QStringLiteral("Dt_Vencimento"))->setValue(vencimento);
            CDS.FieldByName(QStringLiteral("Fator"))->setAsFloat(fator);
            // Comp keeps the float as typed, unrounded. The term was computed from the rounded
            // value, and alteraLinha rounds it the same way when the row is recomputed.
            CDS.FieldByName(QStringLiteral("Comp"))->setAsFloat(flutuacao);
            CDS.FieldByName(QStringLiteral("Valor"))->setAsFloat(valor);
            CDS.FieldByName(QStringLiteral("Dias"))->setAsInteger(dias);
            CDS.FieldByName(QStringLiteral("Liquido"))->setAsFloat(liquido);
            // Both factors and both bank expenses start at zero. The expenses are summed up when
            // the proposal is printed.
            CDS.FieldByName(QStringLiteral("Cpmf"))->setAsFloat(0);
            CDS.FieldByName(QStringLiteral("Iof"))->setAsFloat(0);
            CDS.FieldByName(QStringLiteral("Tipo"))->setAsString(tipo);
            CDS.FieldByName(QStringLiteral("DespCh"))->setAsFloat(0);
            CDS.FieldByName(QStringLiteral("DespDp"))->setAsFloat(0);
            CDS.Post();
        } catch (...) {
            CDS.Cancel();
            throw;
        }
        // The debtor, the dates, the factor, the float and the kind stay for
        // the next title; the document without its mask, so that the next
        // title's document is typed whole, of either kind.
        EdtValor->SetValue(0);
        // Only the value is cleared. The blocker lasts to the end of the block, so unmasking does
        // not fire textChanged.
        const QSignalBlocker bloqueio(edt_cpf_cnpj);
        edt_cpf_cnpj->RemoveMask();
    }
    // In both branches the focus returns to the title's kind, the first of the fields that stay
    // for the next title, and the totals follow the list.
    cbTipoTitulo->setFocus();
    CalculaTotais();
}

// ---------------------------------------------------------------------------
// Totals

void TfEntradaSimples::PostaGrade()
{
    // A grid cell being typed into holds its text in the cell's editor until
    // it is left; whatever walks the list first takes it into the row, as
    // leaving the cell would.
    QWidget *editor = QApplication::focusWidget();
    // Only a widget inside the grid's viewport is a cell editor. With the focus anywhere else,
    // nothing is being typed in the grid and there is nothing to take.
    if (!editor || !DBGrid1->viewport()->isAncestorOf(editor))
        return;
    QAbstractItemDelegate *delegate = DBGrid1->itemDelegateForIndex(DBGrid1->currentIndex());
    if (!delegate)
        return;
    // commitData writes the editor's text into the model. closeEditor with NoHint then closes the
    // editor without moving to another cell, and the focus goes back to the grid.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TfEntradaSimples::CalculaTotais()
{
    // A cell still being typed is taken first, so the walk sees each row as the grid shows it.
    PostaGrade();
    QList<TituloTotais> titulos;
    {
        // The walk collects each row's face value, net value and term. When the block ends, the
        // guard puts the cursor back on the row the operator was on.
        PercursoLista percurso(CDS);
        for (CDS.First(); !CDS.Eof(); CDS.Next())
            titulos.append({CDS.FieldByName(QStringLiteral("Valor"))->AsFloat(),
                            CDS.FieldByName(QStringLiteral("Liquido"))->AsFloat(),
                            CDS.FieldByName(QStringLiteral("Dias"))->AsInteger()});
    }
    TaxasProposta taxas;
    taxas.AdValorem = EdtPAdv->Value();
    taxas.Iss = EdtPIss->Value();
    taxas.IofAdicional = EdtPCpmf->Value();
    taxas.Iof = EdtPIof->Value();
    taxas.Servico = EdtSer->Value();
    taxas.Operacao = EdtOperacao->Value();
    // The purchase settings come from LeCompra. The short-average-term option is then replaced by
    // its own parameter.
    ConfiguracaoTotais configuracao = ConfiguracaoTotais::LeCompra();
    configuracao.PrazoMedioMenor30Dias = LeParametro(parametros::Prazo_Medio_Menor_30_Dias);
    // The result stays in Totais, and the labels below show it formatted. imprime reads the rate
    // amounts back from these labels, so the labels must be filled before anything is printed.
    Totais = ::CalculaTotais(titulos, taxas, cbPorTitulo->isChecked(), configuracao);

    lbl_despesaservico->setText(FormataTotal(Totais.TarifaServico));
    lbl_advlorem->setText(FormataTotal(Totais.AdValorem));
    lbl_iss->setText(FormataTotal(Totais.ISS));
    lbl_iof->setText(FormataTotal(Totais.IOF));
    lbl_cpmf->setText(FormataTotal(Totais.IOFAdicional));
    lbl_face->SetCaption(FormataTotal(Totais.Face));
    lbl_compra->SetCaption(FormataTotal(Totais.Liquido));
    lbl_diferencial->SetCaption(FormataTotal(Totais.Diferencial));
    lbl_qttitulos->SetCaption(IntToStr(Totais.N));
    lbl_prazomedio->SetCaption(FormataTotal(Totais.PrazoMedio));
    lbl_liquido_final->SetCaption(FormataTotal(Totais.LiquidoFinal));
}

void TfEntradaSimples::LimpaTela(bool esquecerCedente)
{
    // With true, the assignor, its rates and the summed bank expenses are cleared as well, and
    // CodigoCedente returns to 0. With false, only the totals go to zero and the assignor stays.
    if (esquecerCedente) {
        CodigoCedente = 0;
        edtCedente->ResetField();
        edtCodCed->clear();
        lbl_disponivel->clear();
        lbl_cnpj->clear();
        lbl_datarenovacao->clear();
        for (TExCalcEdit *e : {EdtPAdv, EdtPIss, EdtPCpmf, EdtPIof, EdtSer, EdtOperacao})
            e->SetValue(0);
        SomaDespCh = 0;
        SomaDespDp = 0;
    }
    const QString zero = FormataTotal(0);
    for (TExLabel *l : {lbl_face, lbl_compra, lbl_diferencial, lbl_prazomedio, lbl_liquido_final})
        l->SetCaption(zero);
    for (QLabel *l : {lbl_advlorem, lbl_iss, lbl_iof, lbl_cpmf})
        l->setText(zero);
    lbl_qttitulos->SetCaption(QStringLiteral("0"));
}

// ---------------------------------------------------------------------------
// The popup menu

void TfEntradaSimples::alteraLinha(const std::function<void()> &escreve)
{
    // On an empty list there is no row to change (an edit would add one).
    if (CDS.IsEmpty())
        return;
    {
        // Controls are disabled for the edit. Retoma's destructor re-enables them however the
        // block ends, including when the rethrow below leaves it.
        CDS.DisableControls();
        struct Retoma {
            DataSet &ds;
            ~Retoma() { ds.EnableControls(); }
        } retoma{CDS};
        // Edit works on the dataset's current row, the one the grid has as current.
        CDS.Edit();
        try {
            // The caller's change goes in first. Then the term and net value are worked out again
            // from the row's own fields, so Dias and Liquido always match the changed date, float,
            // factor or value. For example, a Comp of 3.5 rounds to a 4-day float for the term.
            escreve();
            // The row's term from its own dates and float.
            const int dias = CalculaDias(Arredonda(CDS.FieldByName(QStringLiteral("Comp"))->AsFloat()),
                                         CDS.FieldByName(QStringLiteral("DT_Entrada"))->AsDate(),
                                         CDS.FieldByName(QStringLiteral("Dt_Vencimento"))->AsDate());
            CDS.FieldByName(QStringLiteral("Dias"))->setAsInteger(dias);
            CDS.FieldByName(QStringLiteral("Liquido"))
                ->setAsFloat(CalculaLiquido(dias, modoJuros(), CDS.FieldByName(QStringLiteral("Fator"))->AsFloat(),
                                            CDS.FieldByName(QStringLiteral("Valor"))->AsFloat()));
            CDS.Post();
        } catch (...) {
            // A failure discards the whole change, including the caller's field, and rethrows.
            CDS.Cancel();
            throw;
        }
    }
    // The totals are recomputed only after the block, once controls are enabled again, so the grid
    // and labels refresh together.
    CalculaTotais();
}

void TfEntradaSimples::MudarDataEntradaClick()
{
    // The new value comes from the title edits above the grid, not from the row. To change a row's
    // entry date, the operator first types the date into DTEntrada, then picks the menu item over
    // the row.
    const QDate entrada = DTEntrada->Date();
    alteraLinha([&] { CDS.FieldByName(QStringLiteral("DT_Entrada"))->setValue(entrada); });
}

void TfEntradaSimples::MudarFloatClick()
{
    // In the same way, the row's Comp takes EdtFloat's value, and its term is recomputed from it.
    const double flutuacao = EdtFloat->Value();
    alteraLinha([&] { CDS.FieldByName(QStringLiteral("Comp"))->setAsFloat(flutuacao); });
}

void TfEntradaSimples::MudarTaxaClick()
{
    // The row's Fator takes EdtFator's value, and its net value follows through alteraLinha.
    const double fator = EdtFator->Value();
    alteraLinha([&] { CDS.FieldByName(QStringLiteral("Fator"))->setAsFloat(fator); });
}

void TfEntradaSimples::MudarValorClick()
{
    // ValidaTitulo's checks do not run here; the value goes in as EdtValor holds it.
    const double valor = EdtValor->Value();
    alteraLinha([&] { CDS.FieldByName(QStringLiteral("Valor"))->setAsFloat(valor); });
}

void TfEntradaSimples::AlterarVencimentoClick()
{
    // The due date is also written without ValidaTitulo's comparison with the entry date.
    const QDate vencimento = DTVencimento->Date();
    alteraLinha([&] { CDS.FieldByName(QStringLiteral("Dt_Vencimento"))->setValue(vencimento); });
}

void TfEntradaSimples::ExcluirTituloClick()
{
    if (CDS.IsEmpty())
        return;
    // The current row is deleted. The empty check keeps Delete from running on a list with no
    // rows.
    CDS.Delete();
    CalculaTotais();
}

void TfEntradaSimples::ExcluirTodosClick()
{
    CDS.DisableControls();
    // Rows are deleted from the first one until none is left. With controls disabled, the grid
    // repaints only once, at the end.
    while (!CDS.IsEmpty()) {
        CDS.First();
        CDS.Delete();
    }
    CDS.EnableControls();
    // The assignor and its rates stay. Zeroing the totals matches an empty list without walking it
    // in CalculaTotais.
    LimpaTela(false);
}

// ---------------------------------------------------------------------------
// Saving

bool TfEntradaSimples::SalvarProposta()
{
    // GravaProposta sets NumeroAditivo to the number it reserves. If the save fails, the number
    // held before is put back, so a failed attempt leaves the window's operation number unchanged.
    const int numeroAnterior = NumeroAditivo;
    if (!SalvaPropostaEmTransacao(m_gravacao, [&] { GravaProposta(); })) {
        NumeroAditivo = numeroAnterior;
        return false;
    }
    // An empty Gravadas means nothing of this list was recorded as written. false is returned, and
    // the list and the assignor stay for another attempt.
    if (m_gravacao.Gravadas().isEmpty())
        return false;
    // Committed (or an earlier save of the list found committed): only now
    // does the window let go of the titles and the assignor, so that a
    // failed commit leaves them for another attempt.
    NumeroAditivo = m_gravacao.Gravadas().value(CodigoCedente);
    CDS.Close();
    CDS.Open();
    Gravado = 1;
    LimpaTela(true);
    return true;
}

bool TfEntradaSimples::GravaProposta()
{
    // Registered with the rates it is computed with.
    const TaxasOperacao taxas = TaxasDaJanela(*this, cbPorTitulo);
    // ReservaOperacao receives the assignor and the rates and returns the new operation number. A
    // number below 1 stops the save with a message, before any row is written.
    NumeroAditivo = ReservaOperacao(CodigoCedente, &taxas);
    if (NumeroAditivo < 1) {
        MessageDlg(QStringLiteral("Numero da Operacao não foi processado. Impossivel salvar operacao."), mtError,
                   mbOK);
        return false;
    }
    // The debtor of each title by its document, as every window takes it
    // (TSacado::BuscaCgc), the whole list at once. A title without a
    // document, or with one no debtor holds, is stored without a debtor
    // (SACADOS 0): the collection mode never registers debtors.
    PercursoLista percurso(CDS);
    QStringList documentos;
    // The first pass reduces each row's document to its digits, so masked and unmasked documents
    // of the same debtor match.
    for (CDS.First(); !CDS.Eof(); CDS.Next())
        documentos << SoNumeros(CDS.FieldByName(QStringLiteral("CPF_CNPJ"))->AsString());
    // A single lookup for the whole list gives a map from digits to debtor code. The second pass
    // reads each row's debtor from that map.
    const QHash<QString, int> devedores = DevedoresDosDocumentos(documentos);
    InsercaoMovimento insercao;
    for (CDS.First(); !CDS.Eof(); CDS.Next()) {
        auto campo = [this](const char *name) { return CDS.FieldByName(QLatin1String(name)); };
        // Each title is stored with its own kind.
        const QString tipo = campo("Tipo")->AsString();
        // The kind letter becomes a number: 'C' is 1, 'D' is 2, and anything else, an empty letter
        // included, is 3. The sub-kind turns 1 and 2 back into their letters and 3 into 'P'.
        TipoTitulo = tipo == QLatin1String("C") ? 1 : tipo == QLatin1String("D") ? 2 : 3;
        const QString subTipo =
            TipoTitulo == 1 ? QStringLiteral("C") : TipoTitulo == 2 ? QStringLiteral("D") : QStringLiteral("P");

        const int sacado = devedores.value(SoNumeros(campo("CPF_CNPJ")->AsString()), 0);

        using I = InsercaoMovimento;
        // The due date fills two positions of the record, and the face value fills two more.
        const QVariant vencimento = I::Data(campo("Dt_Vencimento")->AsDate());
        // Money amounts are rounded to two places with round2. The float goes in twice, once
        // rounded and once as stored in Comp.
        const QVariant valor = I::Valor(round2(campo("Valor")->AsFloat()));
        const double flutuacao = campo("Comp")->AsFloat();
        // The collection list has no title number, bank, agency or account;
        // its float days go in as the clearing days.
        insercao.grava({I::Inteiro(TipoTitulo),
                        I::Inteiro(NumeroAditivo),
                        I::Inteiro(sacado),
                        I::Inteiro(CodigoCedente),
                        I::Data(campo("DT_Entrada")->AsDate()),
                        I::Texto(QString()),
                        vencimento,
                        vencimento,
                        valor,
                        valor,
                        I::Valor(round2(campo("Fator")->AsFloat())),
                        I::Inteiro(campo("Dias")->AsInteger()),
                        I::Valor(round2(campo("Liquido")->AsFloat())),
                        I::Valor(round2(flutuacao)),
                        I::Valor(flutuacao),
                        I::Texto(QString()),
                        I::Texto(QString()),
                        I::Texto(QString()),
                        I::Texto(subTipo)});
    }
    // Every row has been handed to InsercaoMovimento. Only the number check above returns false.
    return true;
}

// ---------------------------------------------------------------------------
// Printing

void TfEntradaSimples::BitBtn4Click()
{
    imprime(false);
}

void TfEntradaSimples::BitBtn6Click()
{
    imprime(true);
}

void TfEntradaSimples::imprime(bool cobranca)
{
    PostaGrade();
    // The assignor's name is taken as the combo shows it and kept in NomeCedente for the print.
    NomeCedente = edtCedente->GetDisplayText();
    CalculaTotais(); // the deductions are read from the labels
    PropostaMatricial proposta;
    proposta.NomeCedente = NomeCedente;
    proposta.AdValorem = lbl_advlorem->text();
    proposta.Iss = lbl_iss->text();
    proposta.Iof = lbl_iof->text();
    proposta.IofAdicional = lbl_cpmf->text();
    // The operation expense goes to the print as a number. The other rates go as the label texts
    // CalculaTotais has just written.
    proposta.Operacao = EdtOperacao->Value();
    proposta.PrazoMedio = lbl_prazomedio->Caption();
    {
        // Every title row goes in list order, with its bank expenses as typed in the grid. The
        // guard returns the cursor to the operator's row afterwards.
        PercursoLista percurso(CDS);
        for (CDS.First(); !CDS.Eof(); CDS.Next()) {
            auto campo = [this](const char *name) { return CDS.FieldByName(QLatin1String(name)); };
            TituloMatricial t;
            t.Entrada = campo("DT_Entrada")->AsDate();
            t.Vencimento = campo("Dt_Vencimento")->AsDate();
            t.Valor = campo("Valor")->AsFloat();
            t.Liquido = campo("Liquido")->AsFloat();
            t.Fator = campo("Fator")->AsFloat();
            t.CpfCnpj = campo("CPF_CNPJ")->AsString();
            t.Nome = campo("Nome")->AsString();
            t.Tipo = campo("Tipo")->AsString();
            t.DespCh = campo("DespCh")->AsFloat();
            t.DespDp = campo("DespDp")->AsFloat();
            proposta.Titulos << t;
        }
    }
    // A set-up that fails stops the print before anything is printed.
    std::unique_ptr<ImpressoraMatricial> kv = CriaImpressoraMatricial(this);
    const DespesasMatricial despesas =
        ImprimeMatricial(*kv, proposta, cobranca ? FormaMatricial::Cobranca : FormaMatricial::Proposta,
                         QDateTime::currentDateTime());
    // The bank expense sums from the print are kept in the window. LimpaTela(true) sets them back
    // to zero.
    SomaDespCh = despesas.SomaDespCh;
    SomaDespDp = despesas.SomaDespDp;
}

// ---------------------------------------------------------------------------
// Closing

void TfEntradaSimples::FormCloseQuery(bool &canClose)
{
    // If the base class has already refused to close, nothing more is asked. An empty list also
    // closes without a question.
    platform::Form::FormCloseQuery(canClose);
    // Titles still listed were not saved, whatever an earlier save did.
    if (!canClose || CDS.IsEmpty())
        return;
    // Declining the save still lets the window close. Before that, the unsaved list is reported
    // with its value column and the assignor's name, which is empty when no assignor was chosen.
    if (MessageDlg(QStringLiteral("Deseja salvar proposta?"), mtConfirmation, mbOK | mbCancel) != mrOk) {
        RelataPropostaNaoSalva(CDS, QStringLiteral("Valor"),
                               CodigoCedente != 0 ? edtCedente->GetDisplayText() : QString());
        return;
    }
    // The window stays while the titles it was asked to save are not saved.
    canClose = SalvarProposta();
}

TfEntradaSimples *AbreEntradaSimples()
{
    auto *janela = platform::OpenChildWindow<TfEntradaSimples>();
    // CabeNaArea narrows the grid when the child window runs past the work area, and only after
    // that does Centraliza place the resized window.
    CabeNaArea(janela, janela->DBGrid1);
    registers::Centraliza(janela);
    return janela;
}

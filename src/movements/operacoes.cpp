/*
 * Lists saved operations and starts their editing or borderô printing. The constructor builds the
 * filters, a read-only grid over CDS and the rate edits; Busca runs SqlPesquisa into CDS, and each
 * action reads the current CDS row. Alterar hands that row to a T_frmEditOperacao, waits for it
 * and searches again. Imprimir combines the row with the typed rates into a DadosBordero and
 * passes it to ImprimeBordero, which calls BorderoHook when set and otherwise builds and previews
 * the report.
 */
#include "movements/operacoes.h"

#include "reports/operacao_r.h"

#include "controls/calc_edit.h"
#include "controls/combo_edit.h"
#include "controls/date_edit.h"
#include "core/cedente.h"
#include "core/parametros.h"
#include "core/utils.h"
#include "movements/edit_operacao.h"
#include "platform/data/gridmodel.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/text/error.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/mdi.h"
#include "platform/ui/widgets.h"
#include "registers/bus_ced.h"
#include "registers/janela.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

TExCalcEdit *taxa(QWidget *parent, const char *name, const QString &format)
{
    auto *edit = new TExCalcEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // Decimals are the digit placeholders minus the one integer digit before the point. ",0.00##"
    // has three zeros and two hashes, giving 3 + 2 - 1 = 4. ",0.0000####" gives 5 + 4 - 1 = 8.
    edit->SetDecimalPlaces(format.count(QLatin1Char('0')) + format.count(QLatin1Char('#')) - 1);
    edit->SetDisplayFormat(format);
    return edit;
}

} // namespace

T_frmOperacoes::T_frmOperacoes(QWidget *parent) : platform::Form(parent)
{
    setObjectName(QStringLiteral("_frmOperacoes"));
    setWindowTitle(QStringLiteral("Operações"));
    // Closes only through "&Sair".
    setSystemButtons(false);

    auto *layout = new QVBoxLayout(this);

    // ---- filters
    auto *topo = new QFrame(this);
    topo->setObjectName(QStringLiteral("Panel1"));
    topo->setFrameShape(QFrame::StyledPanel);
    auto *filtros = new QGridLayout(topo);
    filtros->addWidget(new QLabel(QStringLiteral("Data Operação"), topo), 0, 0);
    DateEdit1 = new TDateEdit(topo);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    filtros->addWidget(DateEdit1, 1, 0);
    filtros->addWidget(new QLabel(QStringLiteral("Cedente (opc)"), topo), 0, 1);
    _EdtCedente = new TComboEdit(topo);
    _EdtCedente->setObjectName(QStringLiteral("_EdtCedente"));
    _EdtCedente->SetGlyph(TComboEdit::SearchGlyph());
    _EdtCedente->setMaximumWidth(90);
    filtros->addWidget(_EdtCedente, 1, 1);
    _EdtDescCedente = new QLineEdit(topo);
    _EdtDescCedente->setObjectName(QStringLiteral("_EdtDescCedente"));
    _EdtDescCedente->setReadOnly(true);
    _EdtDescCedente->setFocusPolicy(Qt::NoFocus);
    _EdtDescCedente->setMinimumWidth(280);
    filtros->addWidget(_EdtDescCedente, 1, 2);
    SpeedButton1 = platform::NewButton(topo, QStringLiteral("Busca"), "SpeedButton1");
    filtros->addWidget(SpeedButton1, 1, 3);
    filtros->setColumnStretch(4, 1);
    layout->addWidget(topo);

    // ---- the list
    CDS = new platform::SqlClientDataSet(this);
    CDS->setObjectName(QStringLiteral("CDS"));
    // The list is for reading only: neither the dataset nor the grid model accepts edits, and
    // changes go through T_frmEditOperacao.
    CDS->setAllowedChanges(platform::AllowedChanges::None);
    CDS->fieldSetting(QStringLiteral("VALOR")).setDisplayFormat(QStringLiteral("##,##0.00"));
    GridModel = new platform::DataGridModel(CDS, this);
    GridModel->setColumns({
        {QStringLiteral("CEDENTE"), QStringLiteral("Cedente"), 350},
        {QStringLiteral("NO_ADITIVO"), QStringLiteral("Operação")},
        {QStringLiteral("DATA_ENTRADA"), QStringLiteral("Data"), 75},
        {QStringLiteral("VALOR"), QStringLiteral("Valor"), 100},
    });
    GridModel->setReadOnly(true);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows sized to the font height plus 6 pixels.
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
    platform::DataGridBinder::bind(DBGrid1, GridModel);
    layout->addWidget(DBGrid1, 1);

    // ---- rates of the borderô and the actions
    auto *base = new QHBoxLayout;
    auto *grupo = new QGroupBox(QStringLiteral("Dados da Operação"), this);
    grupo->setObjectName(QStringLiteral("GroupBox1"));
    auto *taxas = new QGridLayout(grupo);
    // The IOF edit keeps up to eight decimals; the other rates keep up to four.
    EdtPAdv = taxa(grupo, "EdtPAdv", QStringLiteral(",0.00##"));
    EdtPIss = taxa(grupo, "EdtPIss", QStringLiteral(",0.00##"));
    EdtPCpmf = taxa(grupo, "EdtPCpmf", QStringLiteral(",0.00##"));
    EdtPIof = taxa(grupo, "EdtPIof", QStringLiteral(",0.0000####"));
    EdtOperacao = taxa(grupo, "EdtOperacao", QStringLiteral(",0.00##"));
    EdtSer = taxa(grupo, "EdtSer", QStringLiteral(",0.00##"));
    Label9 = new QLabel(QStringLiteral("AdValorem:"), grupo);
    Label9->setObjectName(QStringLiteral("Label9"));
    Label11 = new QLabel(QStringLiteral("IOF Ad:"), grupo);
    Label11->setObjectName(QStringLiteral("Label11"));
    Label12 = new QLabel(QStringLiteral("IOF:"), grupo);
    Label12->setObjectName(QStringLiteral("Label12"));
    taxas->addWidget(Label9, 0, 0);
    taxas->addWidget(EdtPAdv, 0, 1);
    taxas->addWidget(new QLabel(QStringLiteral("ISS:"), grupo), 1, 0);
    taxas->addWidget(EdtPIss, 1, 1);
    taxas->addWidget(Label11, 2, 0);
    taxas->addWidget(EdtPCpmf, 2, 1);
    taxas->addWidget(Label12, 3, 0);
    taxas->addWidget(EdtPIof, 3, 1);
    taxas->addWidget(new QLabel(QStringLiteral("Desp. Operação:"), grupo), 0, 2);
    taxas->addWidget(EdtOperacao, 0, 3);
    taxas->addWidget(new QLabel(QStringLiteral("Desp. Serviço:"), grupo), 1, 2);
    taxas->addWidget(EdtSer, 1, 3);
    CheckBox1 = new QCheckBox(QStringLiteral("Por Título"), grupo);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    taxas->addWidget(CheckBox1, 2, 3);
    base->addWidget(grupo);
    base->addStretch(1);
    auto *acoes = new QVBoxLayout;
    SpeedButton2 = platform::NewButton(this, QStringLiteral("&Alterar"), "SpeedButton2");
    SpeedButton4 = platform::NewButton(this, QStringLiteral("Imprimir"), "SpeedButton4");
    SpeedButton3 = platform::NewButton(this, QStringLiteral("&Sair"), "SpeedButton3");
    acoes->addWidget(SpeedButton2);
    acoes->addWidget(SpeedButton4);
    acoes->addStretch(1);
    acoes->addWidget(SpeedButton3);
    base->addLayout(acoes);
    layout->addLayout(base);

    // In the collection mode the same edits hold the collection's rates.
    if (LeParametro(parametros::cbSisCobranca) == QLatin1String("S")) {
        // Only the captions change. The same edits still fill the same DadosBordero fields in
        // BorderoSelecionado.
        Label9->setText(QStringLiteral("Tx. Serviço.:"));
        Label12->setText(QStringLiteral("Float 1"));
        Label11->setText(QStringLiteral("Float 2"));
    }

    // Tab follows the screen: filters, Busca, the grid, the rates left column then right, "Por
    // Título", then the actions with "&Sair" last.
    setTabOrder(DateEdit1, _EdtCedente);
    setTabOrder(_EdtCedente, SpeedButton1);
    setTabOrder(SpeedButton1, DBGrid1);
    setTabOrder(DBGrid1, EdtPAdv);
    setTabOrder(EdtPAdv, EdtPIss);
    setTabOrder(EdtPIss, EdtPCpmf);
    setTabOrder(EdtPCpmf, EdtPIof);
    setTabOrder(EdtPIof, EdtOperacao);
    setTabOrder(EdtOperacao, EdtSer);
    setTabOrder(EdtSer, CheckBox1);
    setTabOrder(CheckBox1, SpeedButton2);
    setTabOrder(SpeedButton2, SpeedButton4);
    setTabOrder(SpeedButton4, SpeedButton3);

    connect(SpeedButton1, &QPushButton::clicked, this, platform::Guard([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QPushButton::clicked, this, platform::Guard([this] { SpeedButton2Click(); }));
    connect(SpeedButton4, &QPushButton::clicked, this, platform::Guard([this] { SpeedButton4Click(); }));
    connect(SpeedButton3, &QPushButton::clicked, this, platform::Guard([this] { SpeedButton3Click(); }));
    connect(_EdtCedente, &TCustomComboEdit::buttonClicked, this,
            platform::Guard([this] { _EdtCedenteButtonClick(); }));

    // Initial size in pixels; the grid takes the extra height through its stretch of 1.
    resize(760, 520);
}

T_frmOperacoes::~T_frmOperacoes() = default;

void T_frmOperacoes::FormShow()
{
    // The date filter is the first thing typed.
    DateEdit1->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- search

QString T_frmOperacoes::SqlPesquisa() const
{
    // "WHERE 1 = 1" lets each optional filter below be appended as a plain " AND ..." clause,
    // whether or not another filter came before it.
    QString sql = QStringLiteral(" SELECT ") + QStringLiteral("    C.NOME AS CEDENTE,")
                  + QStringLiteral("    M.CODIGO_CEDENTE,") + QStringLiteral("    M.DATA_ENTRADA,")
                  + QStringLiteral("    M.NO_ADITIVO,") + QStringLiteral("    SUM(M.VALOR_TITULO) AS VALOR")
                  + QStringLiteral(" FROM MOVIMENTO_GERAL M")
                  + QStringLiteral(" INNER JOIN CEDENTES C ON (C.CODIGO = M.CODIGO_CEDENTE)")
                  + QStringLiteral(" WHERE 1 = 1 ");
    const QDate data = DateEdit1->Date();
    // A null date adds no date filter, so every entry date is listed.
    if (!data.isNull())
        sql += QStringLiteral("  AND M.DATA_ENTRADA =") + QuotedStr(DataSQL(data));
    const QString cedente = _EdtCedente->text().trimmed();
    // A blank code, spaces included, adds no assignor filter. The code is quoted as a string
    // literal.
    if (!cedente.isEmpty())
        sql += QStringLiteral("  AND M.CODIGO_CEDENTE =") + QuotedStr(cedente);
    // Groups by every column that is not summed, so each assignor, operation number and entry date
    // gives one line carrying SUM of its titles' face values.
    sql += QStringLiteral(" GROUP BY C.NOME, M.NO_ADITIVO, M.CODIGO_CEDENTE, M.DATA_ENTRADA");
    return sql;
}

void T_frmOperacoes::PesquisarOperacoes()
{
    const QString sql = SqlPesquisa();
    // Replaces the list's contents, so the grid's current row moves to the new result.
    AbreSQL(CDS, sql);
}

void T_frmOperacoes::SpeedButton1Click()
{
    PesquisarOperacoes();
}

// ---------------------------------------------------------------- assignor

void T_frmOperacoes::_EdtCedenteButtonClick()
{
    // Cleared before the search, so a search that does not answer leaves 0 here instead of the
    // previously chosen code. The search answers through DefineCodigoCedente, which the lookup
    // below then reads.
    CodigoCedente = 0;
    _EdtDescCedente->clear();
    registers::BuscaCedente(this, core::TagOper);

    TCedente cedente;
    cedente.Codigo = CodigoCedente;
    cedente.BuscaCodigo();
    // A found assignor fills the code and name edits.
    if (cedente.Encontrado) {
        _EdtCedente->setText(IntToStr(cedente.Codigo));
        _EdtDescCedente->setText(cedente.Nome);
        return;
    }
    // When the lookup finds nothing, both edits are emptied, so the search filter falls back to
    // all assignors.
    _EdtCedente->clear();
    _EdtDescCedente->clear();
    Informacao(QStringLiteral("Cedente não encontrado"));
}

// ---------------------------------------------------------------- actions

bool T_frmOperacoes::TemLinha() const
{
    // False before the first search as well as for a search that returned no rows.
    return CDS->Active() && !CDS->IsEmpty();
}

void T_frmOperacoes::SpeedButton2Click()
{
    // An empty list has no operation to edit: opening the editor there
    // would load every title of every operation.
    if (!TemLinha()) {
        ShowMessage(QStringLiteral("Não existe nenhum registro para ser alterado."));
        return;
    }
    // The editor receives this window as caller under TagOperacoes and the key of the current row:
    // operation number, assignor and entry date.
    auto *editor = new T_frmEditOperacao;
    platform::LatestInstance<T_frmEditOperacao>::set(editor);
    editor->SetCaller(this, core::TagOperacoes);
    editor->NoAditivo = CDS->FieldByName(QStringLiteral("NO_ADITIVO"))->AsInteger();
    editor->CodigoCedente = CDS->FieldByName(QStringLiteral("CODIGO_CEDENTE"))->AsInteger();
    editor->NomeCedente = CDS->FieldByName(QStringLiteral("CEDENTE"))->AsString();
    editor->DataEntrada = CDS->FieldByName(QStringLiteral("DATA_ENTRADA"))->AsDate();
    // If MostrarCabecalho throws, the editor has not been shown yet. It is deleted here before the
    // exception propagates.
    try {
        editor->MostrarCabecalho();
    } catch (...) {
        delete editor;
        throw;
    }
    platform::ShowChildWindow(editor);
    registers::Centraliza(editor);
    // Blocks until the editor closes; the search after it reloads the list with the edited sums.
    WaitForChild(editor);
    PesquisarOperacoes();
}

T_frmOperacoes::DadosBordero T_frmOperacoes::BorderoSelecionado() const
{
    // Before any search there is no line to read (the failure is shown);
    // an empty list would print the titles of every operation.
    if (!CDS->Active())
        throw platform::Error(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (CDS->IsEmpty())
        throw platform::Error(QStringLiteral("Não existe nenhum registro para ser impresso."));
    DadosBordero d;
    d.NoAditivo = CDS->FieldByName(QStringLiteral("NO_ADITIVO"))->AsInteger();
    d.CodigoCedente = CDS->FieldByName(QStringLiteral("CODIGO_CEDENTE"))->AsInteger();
    d.DataEntrada = CDS->FieldByName(QStringLiteral("DATA_ENTRADA"))->AsDate();
    // The IOF field comes from EdtPIof, while the additional IOF comes from EdtPCpmf, the edit
    // captioned "IOF Ad:".
    d.TaxaAdValorem = EdtPAdv->Value();
    d.TaxaISS = EdtPIss->Value();
    d.TaxaIOF = EdtPIof->Value();
    d.TaxaIOFAdicional = EdtPCpmf->Value();
    d.TarifaOperacao = EdtOperacao->Value();
    d.ValorServico = EdtSer->Value();
    d.ServicoPorTitulo = CheckBox1->isChecked();
    return d;
}

void T_frmOperacoes::SpeedButton4Click()
{
    ImprimeBordero(BorderoSelecionado());
}

void T_frmOperacoes::ImprimeBordero(const DadosBordero &dados)
{
    // When set, the hook receives the data and no report is built.
    if (BorderoHook) {
        BorderoHook(dados);
        return;
    }
    // A local report: its fields are filled, Executar runs it, and then it is previewed over this
    // window.
    T_frmOperacaoR rel;
    rel.NoAditivo = dados.NoAditivo;
    rel.CodigoCedente = dados.CodigoCedente;
    rel.DataEntrada = dados.DataEntrada;
    rel.TaxaAdValorem = dados.TaxaAdValorem;
    rel.TaxaISS = dados.TaxaISS;
    rel.TaxaIOF = dados.TaxaIOF;
    rel.TaxaIOFAdicional = dados.TaxaIOFAdicional;
    rel.TarifaOperacao = dados.TarifaOperacao;
    rel.ValorServico = dados.ValorServico;
    rel.ServicoPorTitulo = dados.ServicoPorTitulo;
    rel.Executar();
    rel.preview(this);
}

void T_frmOperacoes::SpeedButton3Click()
{
    // Closes without reading anything from the list.
    Close();
}

// ---------------------------------------------------------------- opening

namespace movements {

T_frmOperacoes *AbreOperacoes()
{
    // Each call opens a new list window, centred.
    T_frmOperacoes *janela = platform::OpenChildWindow<T_frmOperacoes>();
    registers::Centraliza(janela);
    return janela;
}

} // namespace movements

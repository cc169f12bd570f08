/*
 * Runs the window where the operator types titles of one or more assignors. For each title the
 * operator picks a bank, assignor, debtor and place from combos filled from the registers, and
 * types the dates, number and value. Each accepted title is appended to the in-memory list CDS,
 * and its face total and count are shown above the grid. Each combo holds a register row's text
 * with that row's key as item data; ChaveLookup and DefineChaveLookup read and set a choice by
 * that key, and F5 refills all combos while keeping any choice the register still holds. Saving
 * (F9, or on close) runs GravaTitulos inside SalvaPropostaEmTransacao with m_gravacao, whose
 * callback takes a RetratoDaLista of CDS; the list is emptied only after m_gravacao reports
 * operations saved.
 */
#include "entry/proposta_titulos.h"

#include "controls/calc_edit.h"
#include "controls/date_edit.h"
#include "controls/ex_label.h"
#include "core/sacado.h"
#include "core/utils.h"
#include "entry/calcula_totais.h"
#include "entry/controles.h"
#include "entry/insercao_movimento.h"
#include "entry/transacao_proposta.h"
#include "platform/data/gridmodel.h"
#include "platform/text/error.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/mdi.h"
#include "registers/janela.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include <initializer_list>

using platform::DataSet;
using platform::FieldType;

namespace {

// The grid shows nothing of the walks over the list.
class ControlesSuspensos {
public:
    // Disabling in the constructor and enabling in the destructor means a walk left by an
    // exception still gives the grid back its updates; copying is deleted so each DisableControls
    // is paired with one EnableControls.
    explicit ControlesSuspensos(DataSet &dataSet) : m_dataSet(dataSet) { m_dataSet.DisableControls(); }
    ~ControlesSuspensos() { m_dataSet.EnableControls(); }
    ControlesSuspensos(const ControlesSuspensos &) = delete;
    ControlesSuspensos &operator=(const ControlesSuspensos &) = delete;

private:
    DataSet &m_dataSet;
};

// Index -1 means nothing chosen: ChaveLookup then answers a null key and ValidaTitulo refuses the
// title.
QComboBox *criaLookup(const QString &name, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setMinimumWidth(220);
    combo->setCurrentIndex(-1);
    return combo;
}

} // namespace

// ---------------------------------------------------------------------------
// Building the window

TfPropostaTitulos::TfPropostaTitulos(QWidget *parent)
    : platform::Form(parent), m_gravacao([this] { return RetratoDaLista(CDS); })
{
    setObjectName(QStringLiteral("fPropostaTitulos"));
    setWindowTitle(QStringLiteral("Entrada de Títulos"));
    setEnterKey(platform::EnterKey::NextControl);
    // The list's fields exist before criaControles builds the grid model DS on CDS; the combos
    // that AbreTabelas fills exist only after criaControles, so this order is needed.
    criaLista();
    criaControles();
    CDS.Open();
    AbreTabelas();
    // The entry date starts at today, as LimpaTela sets it again after each added title.
    DtEntrada->SetDate(QDate::currentDate());
    DBLBancos->setFocus();
}

TfPropostaTitulos::~TfPropostaTitulos() = default;

// Defines 11 fields. Cod_Sacado, Cod_Cedente and Cod_Praca are hidden keys that btnGravarClick
// writes and GravaTitulos reads; Cedente, Sacado and Nome_Banco hold the combo texts only for
// display.
void TfPropostaTitulos::criaLista()
{
    CDS.setObjectName(QStringLiteral("CDS"));
    CDS.addField(QStringLiteral("Banco"), FieldType::String, 3)->setDisplayWidth(5);
    CDS.addField(QStringLiteral("Entrada"), FieldType::Date)->setDisplayWidth(12);
    CDS.addField(QStringLiteral("Vencimento"), FieldType::Date)->setDisplayWidth(12);
    CDS.addField(QStringLiteral("Num_Titulo"), FieldType::String, 10)->setDisplayLabel(QStringLiteral("No Título"));
    auto *valor = CDS.addField(QStringLiteral("Valor"), FieldType::Float);
    valor->setDisplayFormat(QStringLiteral("##,##0.00"));
    valor->setDisplayWidth(12);
    CDS.addField(QStringLiteral("Cedente"), FieldType::String, 60)->setDisplayWidth(25);
    CDS.addField(QStringLiteral("Sacado"), FieldType::String, 60)->setDisplayWidth(25);
    CDS.addField(QStringLiteral("Cod_Sacado"), FieldType::Integer)->setVisible(false);
    auto *nomeBanco = CDS.addField(QStringLiteral("Nome_Banco"), FieldType::String, 50);
    nomeBanco->setDisplayLabel(QStringLiteral("Nome Banco"));
    nomeBanco->setDisplayWidth(25);
    CDS.addField(QStringLiteral("Cod_Cedente"), FieldType::Integer)->setVisible(false);
    CDS.addField(QStringLiteral("Cod_Praca"), FieldType::Integer)->setVisible(false);

    // The four register datasets only feed the combos, so each is set to allow no changes.
    for (auto [cds, name] : {std::pair{&CDS_Bancos, "CDS_Bancos"}, std::pair{&CDS_PRACAS, "CDS_PRACAS"},
                             std::pair{&CDS_SACADOS, "CDS_SACADOS"}, std::pair{&CDS_CEDENTES, "CDS_CEDENTES"}}) {
        cds->setObjectName(QLatin1String(name));
        cds->setAllowedChanges(platform::AllowedChanges::None);
    }
}

void TfPropostaTitulos::criaControles()
{
    auto *principal = new QVBoxLayout(this);

    // ---- the title being typed
    auto *gbTitulos = new QGroupBox(QStringLiteral("Titulos"), this);
    gbTitulos->setObjectName(QStringLiteral("GroupBox1"));
    auto *lt = new QGridLayout(gbTitulos);
    DBLBancos = criaLookup(QStringLiteral("DBLBancos"), gbTitulos);
    DBLCedentes = criaLookup(QStringLiteral("DBLCedentes"), gbTitulos);
    DBLSacados = criaLookup(QStringLiteral("DBLSacados"), gbTitulos);
    DBLPracas = criaLookup(QStringLiteral("DBLPracas"), gbTitulos);
    DtEntrada = new TDateEdit(gbTitulos);
    DtEntrada->setObjectName(QStringLiteral("DtEntrada"));
    DtEntrada->SetCheckOnExit(true);
    DtVencimento = new TDateEdit(gbTitulos);
    DtVencimento->setObjectName(QStringLiteral("DtVencimento"));
    DtVencimento->SetCheckOnExit(true);
    EdtTitulo = new QLineEdit(gbTitulos);
    EdtTitulo->setObjectName(QStringLiteral("EdtTitulo"));
    EdtTitulo->setMaxLength(10); // NUM_TITULO
    EdtValor = NovoCalcEdit(gbTitulos, "EdtValor", QStringLiteral(",0.00##"), 2); // money: cents only
    btnGravar = platform::NewButton(gbTitulos, QStringLiteral("Gravar"), "btnGravar");

    lt->addWidget(platform::NewLabel(gbTitulos, QStringLiteral("Banco"), "Label1"), 0, 0);
    lt->addWidget(DBLBancos, 1, 0);
    lt->addWidget(platform::NewLabel(gbTitulos, QStringLiteral("Cedente"), "Label2"), 0, 1);
    lt->addWidget(DBLCedentes, 1, 1);
    lt->addWidget(platform::NewLabel(gbTitulos, QStringLiteral("Emitente"), "Label3"), 0, 2);
    lt->addWidget(DBLSacados, 1, 2);
    lt->addWidget(platform::NewLabel(gbTitulos, QStringLiteral("Praça"), "Label4"), 0, 3);
    lt->addWidget(DBLPracas, 1, 3);
    lt->addWidget(platform::NewLabel(gbTitulos, QStringLiteral("Dt. Entrada"), "Label5"), 2, 0);
    lt->addWidget(DtEntrada, 3, 0);
    lt->addWidget(platform::NewLabel(gbTitulos, QStringLiteral("Vecnimento"), "Label6"), 2, 1);
    lt->addWidget(DtVencimento, 3, 1);
    lt->addWidget(platform::NewLabel(gbTitulos, QStringLiteral("No Título"), "Label7"), 2, 2);
    lt->addWidget(EdtTitulo, 3, 2);
    lt->addWidget(platform::NewLabel(gbTitulos, QStringLiteral("Valor"), "Label8"), 2, 3);
    lt->addWidget(EdtValor, 3, 3);
    lt->addWidget(btnGravar, 3, 4);
    principal->addWidget(gbTitulos);

    // Chains the tab order in entry order, from Banco through the value to Gravar.
    QWidget *anterior = DBLBancos;
    for (QWidget *w : std::initializer_list<QWidget *>{DBLCedentes, DBLSacados, DBLPracas, DtEntrada, DtVencimento,
                                                       EdtTitulo, EdtValor, btnGravar}) {
        setTabOrder(anterior, w);
        anterior = w;
    }

    // ---- totals
    auto *pnlTotais = new QFrame(this);
    pnlTotais->setObjectName(QStringLiteral("Panel1"));
    pnlTotais->setFrameShape(QFrame::StyledPanel);
    auto *ltot = new QHBoxLayout(pnlTotais);
    lbl_face = new TExLabel(QStringLiteral("0,00"), pnlTotais);
    lbl_face->setObjectName(QStringLiteral("lbl_face"));
    lbl_qttitulos = new TExLabel(QStringLiteral("0"), pnlTotais);
    lbl_qttitulos->setObjectName(QStringLiteral("lbl_qttitulos"));
    auto *exLabel1 = new TExLabel(QStringLiteral("Valor Face.:"), pnlTotais);
    exLabel1->setObjectName(QStringLiteral("ExLabel1"));
    auto *exLabel6 = new TExLabel(QStringLiteral("Qt Títulos.:"), pnlTotais);
    exLabel6->setObjectName(QStringLiteral("ExLabel6"));
    for (TExLabel *l : {lbl_face, lbl_qttitulos}) {
        l->SetAlignment(Qt::AlignRight);
        l->setMinimumWidth(100);
    }
    ltot->addWidget(exLabel1);
    ltot->addWidget(lbl_face);
    ltot->addWidget(exLabel6);
    ltot->addWidget(lbl_qttitulos);
    ltot->addStretch();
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
    DS->setColumns({}); // the visible fields, in field order
    // The rows change only through the window's own commands, so that every
    // listed title keeps the checks it was added with.
    DS->setReadOnly(true);
    platform::DataGridBinder::bind(DBGrid1, DS);
    // The bank's name, last of the list, takes the room the grid has left
    // instead of being cut beside an empty strip.
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    principal->addWidget(DBGrid1);

    // ---- buttons
    auto *botoes = new QHBoxLayout;
    BitBtn1 = platform::NewButton(this, QStringLiteral("&Recalcular Proposta - F3"), "BitBtn1");
    BitBtn2 = platform::NewButton(this, QStringLiteral("&Consultar Títulos - F4"), "BitBtn2");
    BitBtn3 = platform::NewButton(this, QStringLiteral("&Salvar Títulos - F9"), "BitBtn3");
    BitBtn4 = platform::NewButton(this, QStringLiteral("&Imprimir Proposta - F6"), "BitBtn4");
    BitBtn5 = platform::NewButton(this, QStringLiteral("Imprimir &Protocolo - F7"), "BitBtn5");
    BitBtn6 = platform::NewButton(this, QStringLiteral("&Imprimir"), "BitBtn6");
    BitBtn7 = platform::NewButton(this, QStringLiteral("&Imprimir"), "BitBtn7");
    BitBtn8 = platform::NewButton(this, QStringLiteral("&Fechar"), "BitBtn8");
    for (QPushButton *b : {BitBtn1, BitBtn3, BitBtn4, BitBtn2, BitBtn5, BitBtn6, BitBtn7})
        botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(BitBtn8);
    // After this only BitBtn3, BitBtn4 and BitBtn8 are visible; BitBtn1 stays hidden, but the F3
    // binding below still clicks it to recalculate.
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn5, BitBtn6, BitBtn7})
        b->hide();
    principal->addLayout(botoes);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // In this window F5 reloads the registers, as bound below; it does not save.
    StatusBar1->addWidget(new QLabel(QStringLiteral("Para atualizar os cadastros pressione a tecla F5"), StatusBar1));
    principal->addWidget(StatusBar1);

    // ---- popup menu of the grid
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto acao = [this](const QString &name, const QString &caption) {
        QAction *a = PopupMenu1->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    MudarDataEntrada = acao(QStringLiteral("MudarDataEntrada"), QStringLiteral("Mudar data de Entrada dos Titulos"));
    MudarFloat = acao(QStringLiteral("MudarFloat"), QStringLiteral("Mudar Float da Operação"));
    MudarTaxa = acao(QStringLiteral("MudarTaxa"), QStringLiteral("Mudar Taxa da Operação"));
    MudarValor = acao(QStringLiteral("MudarValor"), QStringLiteral("Mudar Valor dos Titulos"));
    // Float, rate and value changes are hidden and never connected; only the entry date change and
    // the two deletions act.
    for (QAction *a : {MudarFloat, MudarTaxa, MudarValor})
        a->setVisible(false);
    ExcluirTitulo = acao(QStringLiteral("ExcluirTitulo"), QStringLiteral("Excluir Titulo Selecionado"));
    PopupMenu1->addSeparator();
    ExcluirTodos = acao(QStringLiteral("ExcluirTodos"), QStringLiteral("Exlcuir Todos Titulos"));
    connect(MudarDataEntrada, &QAction::triggered, this, platform::Guard([this] { MudarDataEntradaClick(); }));
    connect(ExcluirTitulo, &QAction::triggered, this, platform::Guard([this] { ExcluirTituloClick(); }));
    connect(ExcluirTodos, &QAction::triggered, this, platform::Guard([this] { ExcluirTodosClick(); }));
    // For a table view the requested position is in viewport coordinates, so it is mapped from the
    // viewport to place the menu under the cursor.
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(pos)); });

    // ---- events
    connect(btnGravar, &QPushButton::clicked, this, platform::Guard([this] { btnGravarClick(); }));
    connect(BitBtn1, &QPushButton::clicked, this, platform::Guard([this] { CalculaTotais(); }));
    connect(BitBtn3, &QPushButton::clicked, this, platform::Guard([this] { BitBtn3Click(); }));
    connect(BitBtn8, &QPushButton::clicked, this, platform::Guard([this] { Close(); }));
    // Leaving the entry date warns when it is empty; see DtEntradaExit.
    onExit(DtEntrada, [this] { DtEntradaExit(); });

    // F4, F6 and F7 press buttons that do nothing; they are taken here so
    // that no control acts on them.
    onKey(QKeyCombination(Qt::Key_F3), [this] { BitBtn1->click(); });
    onKey(QKeyCombination(Qt::Key_F4), [this] { BitBtn2->click(); });
    onKey(QKeyCombination(Qt::Key_F5), [this] { AbreTabelas(); });
    onKey(QKeyCombination(Qt::Key_F6), [this] { BitBtn4->click(); });
    onKey(QKeyCombination(Qt::Key_F7), [this] { BitBtn5->click(); });
    onKey(QKeyCombination(Qt::Key_F9), [this] { BitBtn3Click(); });
}

// ---------------------------------------------------------------------------
// The registers

QVariant TfPropostaTitulos::ChaveLookup(const QComboBox *combo)
{
    // An unchosen combo gives a null QVariant, which btnGravarClick writes into the list as a null
    // key. Otherwise this returns the item data that preencheLookup stored, which is itself null
    // for a register row whose key was null.
    return combo->currentIndex() < 0 ? QVariant() : combo->currentData();
}

void TfPropostaTitulos::DefineChaveLookup(QComboBox *combo, const QVariant &key)
{
    // Keys are compared as strings, so an integer 7 matches a stored "7". The first match wins. A
    // null key, or one not in the combo, leaves the index at -1, meaning nothing chosen.
    int index = -1;
    if (!key.isNull()) {
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemData(i).toString() == key.toString()) {
                index = i;
                break;
            }
    }
    combo->setCurrentIndex(index);
}

// Runs the query into cds, then rebuilds the combo from its rows.
void TfPropostaTitulos::abreLookup(platform::SqlClientDataSet &cds, QComboBox *combo, const QString &sql,
                                   const QString &campoLista, const QString &campoChave)
{
    AbreSQL(&cds, sql);
    preencheLookup(cds, combo, campoLista, campoChave);
}

void TfPropostaTitulos::preencheLookup(platform::SqlClientDataSet &cds, QComboBox *combo, const QString &campoLista,
                                       const QString &campoChave, const std::function<bool()> &oferece)
{
    // The choice stays while the register still holds it.
    const QVariant escolhida = ChaveLookup(combo);
    // The combo's signals stay blocked until return, through clearing, refilling and restoring the
    // old choice, so no listener sees the interim index changes.
    const QSignalBlocker bloqueio(combo);
    combo->clear();
    {
        ControlesSuspensos suspensos(cds);
        for (cds.First(); !cds.Eof(); cds.Next()) {
            // When a filter is given, only rows it accepts are offered; AbreSacados uses this to
            // drop a repeated document.
            if (oferece && !oferece())
                continue;
            const platform::Field *chave = cds.FieldByName(campoChave);
            combo->addItem(cds.FieldByName(campoLista)->AsString(), chave->IsNull() ? QVariant() : chave->Value());
        }
        // Leaves the register on its first row after the walk.
        cds.First();
    }
    // Restores the earlier choice by key; if the refreshed register no longer holds it, the combo
    // ends unchosen and the operator must pick again.
    DefineChaveLookup(combo, escolhida);
}

void TfPropostaTitulos::AbreTabelas()
{
    // F5 runs this to refill all four combos, keeping any choice the registers still hold.
    AbreBancos();
    AbrePracas();
    AbreCedentes();
    AbreSacados();
}

void TfPropostaTitulos::AbreBancos()
{
    // The bank combo is keyed by COD_BANCO, not CODIGO; that code is what btnGravarClick stores as
    // text in the 3-character Banco field.
    abreLookup(CDS_Bancos, DBLBancos,
               QStringLiteral(" SELECT CODIGO, COD_BANCO, NOME_BANCO ") + QStringLiteral(" FROM BANCOS ")
                   + QStringLiteral(" ORDER BY NOME_BANCO "),
               QStringLiteral("NOME_BANCO"), QStringLiteral("COD_BANCO"));
}

void TfPropostaTitulos::AbrePracas()
{
    abreLookup(CDS_PRACAS, DBLPracas,
               QStringLiteral(" SELECT CODIGO, DESCRICAO ") + QStringLiteral(" FROM PRACAS ")
                   + QStringLiteral(" ORDER BY DESCRICAO "),
               QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO"));
}

void TfPropostaTitulos::AbreCedentes()
{
    abreLookup(CDS_CEDENTES, DBLCedentes,
               QStringLiteral(" SELECT CODIGO, NOME ") + QStringLiteral(" FROM CEDENTES ")
                   + QStringLiteral(" ORDER BY NOME "),
               QStringLiteral("NOME"), QStringLiteral("CODIGO"));
}

void TfPropostaTitulos::AbreSacados()
{
    AbreSQL(&CDS_SACADOS, QStringLiteral(" SELECT CODIGO, NOME, CGC, CPF ") + QStringLiteral(" FROM SACADOS ")
                              + QStringLiteral(" ORDER BY NOME "));
    // One debtor per document, the one every look-up of it takes: a
    // document an older installation stored twice offers one name.
    const platform::Field *codigo = CDS_SACADOS.FieldByName(QStringLiteral("CODIGO"));
    QList<SacadoCadastrado> cadastro;
    {
        ControlesSuspensos suspensos(CDS_SACADOS);
        for (CDS_SACADOS.First(); !CDS_SACADOS.Eof(); CDS_SACADOS.Next())
            cadastro << SacadoCadastrado{codigo->AsInteger(), CDS_SACADOS.FieldByName(QStringLiteral("CGC"))->AsString(),
                                         CDS_SACADOS.FieldByName(QStringLiteral("CPF"))->AsString()};
    }
    // SacadosOferecidos is read as one flag per entry of cadastro, in the same order. The flags
    // become a set of codes because the filter runs during a second walk, where only the current
    // row's CODIGO is at hand.
    const QList<bool> escolha = SacadosOferecidos(cadastro);
    QSet<int> oferecidos;
    for (qsizetype i = 0; i < cadastro.size(); ++i)
        if (escolha[i])
            oferecidos.insert(cadastro[i].codigo);
    // The filter reads codigo, the field of the row the walk is on, so each row is judged by its
    // own code.
    preencheLookup(CDS_SACADOS, DBLSacados, QStringLiteral("NOME"), QStringLiteral("CODIGO"),
                   [&] { return oferecidos.contains(codigo->AsInteger()); });
}

// ---------------------------------------------------------------------------
// Checking and adding a title

bool TfPropostaTitulos::erro(const QString &message, QWidget *focus)
{
    // Always returns false, so a check can end with return erro(...). Focus moves to the control
    // at fault when one is given.
    MessageDlg(message, mtError, mbOK);
    if (focus)
        focus->setFocus();
    return false;
}

void TfPropostaTitulos::DtEntradaExit()
{
    // Only warns and puts focus back; nothing is refused here. ValidaTitulo refuses the empty date
    // again when Gravar is pressed.
    if (DtEntrada->TextStored())
        return;
    ShowMessage(QStringLiteral("Data de Entrada não pode ser vazio."));
    DtEntrada->setFocus();
}

bool TfPropostaTitulos::ValidaTitulo()
{
    // The first failing check shows its message, focuses its control and stops. The combos are
    // checked in the order Banco, Praça, Cedente, Sacado, which is not the on-screen order.
    if (DBLBancos->currentIndex() < 0)
        return erro(QStringLiteral("Campo Banco não ser vazio."), DBLBancos);
    if (DBLPracas->currentIndex() < 0)
        return erro(QStringLiteral("Campo Praça não ser vazio."), DBLPracas);
    if (DBLCedentes->currentIndex() < 0)
        return erro(QStringLiteral("Campo Cedente não ser vazio."), DBLCedentes);
    if (DBLSacados->currentIndex() < 0)
        return erro(QStringLiteral("Campo Sacado não ser vazio."), DBLSacados);
    if (!DtEntrada->TextStored())
        return erro(QStringLiteral("Data de Entrada não pode ser vazio."), DtEntrada);
    if (!DtVencimento->TextStored())
        return erro(QStringLiteral("Data de Vencimento não pode ser vazio."), DtVencimento);
    if (EdtTitulo->text().isEmpty())
        return erro(QStringLiteral("Campo Título não ser vazio."), EdtTitulo);
    // A zero value and an empty text both count as empty; a negative value passes this check and
    // is refused by the next one.
    if (EdtValor->Value() == 0 || EdtValor->Text().isEmpty())
        return erro(QStringLiteral("Valor não pode ser vazio."), EdtValor);
    // A title is never worth less than nothing.
    if (EdtValor->Value() < 0)
        return erro(QStringLiteral("Valor não pode ser negativo."), EdtValor);
    // A due date equal to the entry date is accepted; only one before it is refused, e.g. an entry
    // on the 10th with a due date on the 9th.
    if (DtEntrada->Date() > DtVencimento->Date())
        return erro(QStringLiteral("Data de Vencimento não pode ser meno que a data da entrada."), DtVencimento);
    return true;
}

void TfPropostaTitulos::btnGravarClick()
{
    // The date edits are checked as leaving them would: a text that is no
    // date is refused with the date's own message before anything else.
    for (TDateEdit *d : {DtEntrada, DtVencimento}) {
        try {
            // CheckValidDate raises platform::Error for a text that is no date; its own message is
            // shown and the title is not added.
            d->CheckValidDate();
        } catch (const platform::Error &e) {
            erro(e.message(), d);
            return;
        }
    }
    if (!ValidaTitulo())
        return;
    // Nothing is appended unless the operator confirms.
    if (MessageDlg(QStringLiteral("Deseja incluir o titulo."), mtConfirmation, mbYes | mbNo) != mrYes)
        return;

    // Append leaves the list inserting a row; any failure while filling or posting cancels that
    // pending row before the error goes on, so the list is never left mid-insert.
    CDS.Append();
    try {
        auto campo = [this](const char *name) { return CDS.FieldByName(QLatin1String(name)); };
        campo("Cod_Cedente")->setValue(ChaveLookup(DBLCedentes));
        campo("Cod_Sacado")->setValue(ChaveLookup(DBLSacados));
        campo("Cod_Praca")->setValue(ChaveLookup(DBLPracas));
        // Banco receives the bank's COD_BANCO key as text; the bank's name goes to Nome_Banco.
        campo("Banco")->setAsString(ChaveLookup(DBLBancos).toString());
        campo("Entrada")->setAsDate(DtEntrada->Date());
        campo("Vencimento")->setAsDate(DtVencimento->Date());
        campo("Valor")->setAsFloat(EdtValor->Value());
        campo("Num_Titulo")->setAsString(EdtTitulo->text());
        campo("Cedente")->setAsString(DBLCedentes->currentText());
        campo("Sacado")->setAsString(DBLSacados->currentText());
        campo("Nome_Banco")->setAsString(DBLBancos->currentText());
        CDS.Post();
    } catch (...) {
        CDS.Cancel();
        throw;
    }
    // Totals come from the whole list, then the entry is cleared, including all four combos, so
    // each title needs its choices made again.
    CalculaTotais();
    LimpaTela();
}

void TfPropostaTitulos::LimpaTela()
{
    // A null key leaves every combo unchosen. The due date becomes a null date and the value 0, so
    // a title is never re-added without being typed again.
    for (QComboBox *c : {DBLCedentes, DBLSacados, DBLPracas, DBLBancos})
        DefineChaveLookup(c, QVariant());
    DtEntrada->SetDate(QDate::currentDate());
    DtVencimento->SetDate(QDate());
    EdtValor->SetValue(0);
    EdtTitulo->clear();
}

void TfPropostaTitulos::CalculaTotais()
{
    // Walks the whole list on each call. For example, titles of 100.50 and 200.00 give a face of
    // 300.50 and a count of 2.
    double face = 0;
    int quantidade = 0;
    {
        ControlesSuspensos suspensos(CDS);
        for (CDS.First(); !CDS.Eof(); CDS.Next()) {
            face += CDS.FieldByName(QStringLiteral("Valor"))->AsFloat();
            ++quantidade;
        }
    }
    lbl_face->SetCaption(FormataTotal(face));
    lbl_qttitulos->SetCaption(IntToStr(quantidade));
}

// ---------------------------------------------------------------------------
// The popup menu

void TfPropostaTitulos::MudarDataEntradaClick()
{
    // Every listed title would otherwise be stored without an entry date.
    if (!DtEntrada->TextStored()) {
        erro(QStringLiteral("Data de Entrada não pode ser vazio."), DtEntrada);
        return;
    }
    // The date is read once, so every row gets the same entry date.
    const QDate entrada = DtEntrada->Date();
    {
        ControlesSuspensos suspensos(CDS);
        for (CDS.First(); !CDS.Eof(); CDS.Next()) {
            // Each row is edited and posted on its own. A failure cancels only the row being
            // edited; rows already posted keep the new date, and the totals are then not
            // recomputed.
            CDS.Edit();
            try {
                CDS.FieldByName(QStringLiteral("Entrada"))->setAsDate(entrada);
                CDS.Post();
            } catch (...) {
                CDS.Cancel();
                throw;
            }
        }
    }
    CalculaTotais();
}

void TfPropostaTitulos::ExcluirTituloClick()
{
    // On an empty list there is no current row to delete.
    if (CDS.IsEmpty())
        return;
    // Deletes the list's current row.
    CDS.Delete();
    CalculaTotais();
}

void TfPropostaTitulos::ExcluirTodosClick()
{
    {
        ControlesSuspensos suspensos(CDS);
        // Deletes the first row until none is left, instead of stepping with Next, because each
        // Delete moves the current row.
        while (!CDS.IsEmpty()) {
            CDS.First();
            CDS.Delete();
        }
    }
    // With the list empty, the entry is cleared and the totals drop to 0.
    LimpaTela();
    CalculaTotais();
}

// ---------------------------------------------------------------------------
// Saving

void TfPropostaTitulos::BitBtn3Click()
{
    // An empty list asks nothing and saves nothing.
    if (CDS.IsEmpty())
        return; // nothing to save
    if (MessageDlg(QStringLiteral("Deseja salvar títulos?"), mtConfirmation, mbYes | mbNo) == mrYes)
        SalvarTitulos();
}

bool TfPropostaTitulos::SalvarTitulos()
{
    // An empty list counts as saved, so FormCloseQuery lets the window close.
    if (CDS.IsEmpty())
        return true;
    QMap<int, int> operacoes;
    // Fails when the transaction frame reports failure or when m_gravacao records no saved
    // operation; in both cases the list stays as it was.
    if (!SalvaPropostaEmTransacao(m_gravacao, [&] { GravaTitulos(operacoes); }) || m_gravacao.Gravadas().isEmpty())
        return false;
    // Committed (or an earlier save of the list found committed): the list
    // is let go only now, so that a failed save keeps it for another attempt.
    OperacoesGravadas = m_gravacao.Gravadas();
    // Closing and reopening CDS lets go of the saved rows; OperacoesGravadas keeps what was saved.
    CDS.Close();
    CDS.Open();
    Gravado = 1;
    LimpaTela();
    CalculaTotais();
    return true;
}

bool TfPropostaTitulos::GravaTitulos(QMap<int, int> &operacoes)
{
    // One operation per assignor of the list, each numbered after that
    // assignor's last one; all numbers are drawn before anything is written.
    operacoes.clear();
    {
        ControlesSuspensos suspensos(CDS);
        for (CDS.First(); !CDS.Eof(); CDS.Next()) {
            const int cedente = CDS.FieldByName(QStringLiteral("Cod_Cedente"))->AsInteger();
            // An assignor already in the map has its number. For example, titles of assignors 5, 5
            // and 8 reserve two numbers, one for 5 and one for 8.
            if (operacoes.contains(cedente))
                continue;
            // The titles entry has no rates: the operation is registered without them.
            const int numero = ReservaOperacao(cedente);
            // Raised, not shown here: the operations registered so far stay
            // held until the save frame has rolled them back, and only then
            // is the box shown.
            if (numero < 1)
                throw platform::Error(
                    QStringLiteral("Numero da Operacao não foi processado. Impossivel salvar operacao."));
            // Reached only with a number of 1 or more; a lower one has already raised before any
            // title is inserted.
            operacoes.insert(cedente, numero);
        }
    }

    // One TSacado is reused: each row sets Codigo, and BuscaCodigo fills Encontrado for that row.
    TSacado sacado;
    // The ComPraca layout takes the place as the last value of each row written below.
    InsercaoMovimento insercao(InsercaoMovimento::Colunas::ComPraca);
    // Second walk: every number is now known, so each title is inserted with its assignor's
    // operation.
    ControlesSuspensos suspensos(CDS);
    for (CDS.First(); !CDS.Eof(); CDS.Next()) {
        auto campo = [this](const char *name) { return CDS.FieldByName(QLatin1String(name)); };
        sacado.Codigo = campo("Cod_Sacado")->AsInteger();
        // The debtor is looked up again at save time, not trusted from the time it was listed.
        sacado.BuscaCodigo();
        // As with a missing number, the throw leaves undoing the titles and operations inserted so
        // far to the save frame.
        if (!sacado.Encontrado) {
            // The debtor left the register after the title was listed: no
            // title is stored without its debtor.
            throw platform::Error(
                QStringLiteral("Emitente não encontrado para o título %1 de %2 com vencimento em %3 "
                               "(Emitente: %4).\nOs títulos não foram salvos.")
                    .arg(campo("Num_Titulo")->AsString(), FormatFloat(QStringLiteral(",0.00"), campo("Valor")->AsFloat()),
                         DateToStr(campo("Vencimento")->AsDate()), campo("Sacado")->AsString()));
        }
        using I = InsercaoMovimento;
        const int cedente = campo("Cod_Cedente")->AsInteger();
        const QVariant vencimento = I::Data(campo("Vencimento")->AsDate());
        // The value is rounded to two decimals once and written to both value columns, just as the
        // due date fills both date columns.
        const QVariant valor = I::Valor(round2(campo("Valor")->AsFloat()));
        // Values go in the fixed column order of InsercaoMovimento, 13 in all; the operation
        // number is the one drawn for this row's assignor.
        insercao.grava({I::Inteiro(1), // cheque
                        I::Inteiro(operacoes.value(cedente)),
                        I::Inteiro(sacado.Codigo),
                        I::Inteiro(cedente),
                        I::Data(campo("Entrada")->AsDate()),
                        I::Texto(campo("Num_Titulo")->AsString()),
                        vencimento,
                        vencimento,
                        valor,
                        valor,
                        I::Texto(campo("Banco")->AsString()),
                        I::Texto(QStringLiteral("C")),
                        I::Inteiro(campo("Cod_Praca")->AsInteger())});
    }
    // Always returns true; a failure leaves by exception instead.
    return true;
}

// ---------------------------------------------------------------------------
// Closing

void TfPropostaTitulos::FormCloseQuery(bool &canClose)
{
    // The base check runs first; if it refuses, or the list is empty, nothing more is asked.
    platform::Form::FormCloseQuery(canClose);
    if (!canClose || CDS.IsEmpty())
        return;
    // No lets the window close after the list and its Valor field are passed to
    // RelataPropostaNaoSalva; Yes closes only if SalvarTitulos succeeds.
    if (MessageDlg(QStringLiteral("Deseja salvar títulos?"), mtConfirmation, mbYes | mbNo) != mrYes) {
        // Titles of several assignors: none is named.
        RelataPropostaNaoSalva(CDS, QStringLiteral("Valor"), QString());
        return;
    }
    // The window stays while its titles are not saved.
    canClose = SalvarTitulos();
}

TfPropostaTitulos *AbrePropostaTitulos()
{
    // Opens the window as a child of the main window, centred by registers::Centraliza.
    auto *janela = platform::OpenChildWindow<TfPropostaTitulos>();
    registers::Centraliza(janela);
    return janela;
}

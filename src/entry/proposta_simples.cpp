/*
 * The window where a clerk types a list of titles for one assignor, sees the operation's
 * deductions and totals, saves the list as an operation, and prints its documents or a simulation.
 * Titles live in the in-memory dataset CDS, shown through a read-only grid model. They enter only
 * through BitBtn9Click after ValidaTitulo and change only through the popup menu's alteraTodos,
 * which recomputes each row's days and net value. CalculaTotais keeps a running SomaTitulos tied
 * to CDS's data version and reads the list again only when that version moved otherwise than by a
 * title appended at the end. SelecionaCedente needs RecebeCedente to be called back during the
 * search. SalvarProposta runs GravaOperacao inside SalvaPropostaEmTransacao, then empties the list
 * and forgets the assignor, keeping the operation number and its rates for printing.
 */
#include "entry/proposta_simples.h"

#include "core/documento.h"

#include "controls/calc_edit.h"
#include "controls/date_edit.h"
#include "controls/ex_label.h"
#include "core/calculos.h"
#include "core/consulta.h"
#include "core/parametros.h"
#include "core/sacado.h"
#include "core/utils.h"
#include "entry/consulta_aditivos.h"
#include "entry/controles.h"
#include "entry/insercao_movimento.h"
#include "entry/proposta_documentos.h"
#include "entry/transacao_proposta.h"
#include "platform/data/gridmodel.h"
#include "platform/data/lookup.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/text/error.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/mdi.h"
#include "platform/ui/radio_group.h"
#include "registers/bus_ced.h"
#include "registers/janela.h"
#include "reports/operacao_r.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QTableView>
#include <QValidator>
#include <QVBoxLayout>

#include <cmath>

using platform::DataSet;
using platform::FieldType;

namespace {

// Shown in the assignor label while no assignor is chosen; LimpaProposta puts it back when the
// assignor is forgotten.
const QString CaptionCedente = QStringLiteral("Clique aqui ou pressione F2 para selecionar o cedente");
// Background of the debtor name edit while it is read-only, set by nomeSacadoSomenteLeitura;
// CorEditavel is the background while a new debtor's name is typed.
const QColor CorSomenteLeitura(0xC0, 0xC0, 0xC0);
const QColor CorEditavel(0xFF, 0xFF, 0xFF);

// An event filter given as a function.
class FiltroEventos : public QObject {
public:
    // The parent owns the filter, so it lives as long as the window; the function decides for
    // every event, and returning true swallows the event.
    FiltroEventos(QObject *parent, std::function<bool(QObject *, QEvent *)> filtro)
        : QObject(parent), m_filtro(std::move(filtro))
    {
    }

protected:
    // Every event of each object this filter is installed on passes through here, so the function
    // must return false for anything it does not handle.
    bool eventFilter(QObject *watched, QEvent *event) override { return m_filtro(watched, event); }

private:
    std::function<bool(QObject *, QEvent *)> m_filtro;
};

// The debtor's name is kept in upper case, as typed.
class Maiusculas : public QValidator {
public:
    using QValidator::QValidator;
    // Upper-cases whatever is typed or pasted, in place, and always answers Acceptable: no input
    // is refused, only changed.
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// The grid shows nothing of the walks over the list.
class ControlesSuspensos {
public:
    // Controls stay disabled for this object's lifetime and are enabled again by the destructor,
    // also when an exception unwinds the walk.
    explicit ControlesSuspensos(DataSet &dataSet) : m_dataSet(dataSet) { m_dataSet.DisableControls(); }
    ~ControlesSuspensos() { m_dataSet.EnableControls(); }
    ControlesSuspensos(const ControlesSuspensos &) = delete;
    ControlesSuspensos &operator=(const ControlesSuspensos &) = delete;

private:
    DataSet &m_dataSet;
};

// Whole days as the framework rounds them (halves to even).
int Arredonda(double value)
{
    // std::nearbyint rounds in the current rounding mode, to nearest with ties to even by default:
    // 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(value));
}

// What the totals read of the list's current row.
TituloTotais titulo(const platform::Field *valor, const platform::Field *liquido, const platform::Field *dias)
{
    // The fields must already sit on the wanted row; Dias is stored as a float and is rounded to
    // whole days before it is summed.
    return {valor->AsFloat(), liquido->AsFloat(), Arredonda(dias->AsFloat())};
}

QDateTime DataHora(const QDate &date)
{
    // An invalid date gives a null date-time, so an empty date is stored as empty rather than as
    // the midnight of some day.
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

QLineEdit *criaEdit(const QString &name, int maxLength, QWidget *parent)
{
    // Built as platform::LineEdit because criaControles later static_casts the bank, agency,
    // account, number and clearing-code edits to that type to limit their characters.
    auto *edit = new platform::LineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    return edit;
}

} // namespace

// ---------------------------------------------------------------------------
// Building the window

TfPropostaSimples::TfPropostaSimples(QWidget *parent)
    : platform::Form(parent),
      // What is saved: the list and its assignor.
      m_gravacao([this] { return RetratoDaLista(CDS) + QByteArray::number(CodigoCedente); })
{
    setObjectName(QStringLiteral("fPropostaSimples"));
    setWindowTitle(QStringLiteral("Entrada de Títulos"));
    setEnterKey(platform::EnterKey::NextControl);
    // The list's fields must exist before criaControles builds the grid model over them and titles
    // its columns by field name. Documentos must exist before aplicaModoCobranca calls it, and CDS
    // opens only once all its fields are added.
    criaLista();
    criaControles();
    Documentos = new DocumentosProposta(this);
    Documentos->setObjectName(QStringLiteral("Documentos"));
    CDS.Open();
    // Only the value "S" turns on collection mode; any other value leaves the window in proposal
    // mode.
    if (LeParametro(parametros::cbSisCobranca) == QLatin1String("S"))
        aplicaModoCobranca();
}

TfPropostaSimples::~TfPropostaSimples() = default;

void TfPropostaSimples::criaLista()
{
    CDS.setObjectName(QStringLiteral("CDS"));
    // Both dates are date-time fields; DataHora stores them at midnight, or as null when no date
    // was typed.
    CDS.addField(QStringLiteral("Dt_Entrada"), FieldType::DateTime)->setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    CDS.addField(QStringLiteral("Dt_Vencimento"), FieldType::DateTime)
        ->setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    CDS.addField(QStringLiteral("Valor"), FieldType::Float)->setDisplayFormat(QStringLiteral(",0.00"));
    CDS.addField(QStringLiteral("Liquido"), FieldType::Float)->setDisplayFormat(QStringLiteral(",0.00"));
    CDS.addField(QStringLiteral("Fator"), FieldType::Float);
    // The field named Float holds the EdtFloat value of each title; CalculaDias receives it
    // rounded to whole days.
    CDS.addField(QStringLiteral("Float"), FieldType::Float);
    // 18 characters hold a fully masked CNPJ such as "99.999.999/9999-99", the longest text the
    // document edit shows.
    CDS.addField(QStringLiteral("Cpf_cnpj"), FieldType::String, 18);
    CDS.addField(QStringLiteral("Nome"), FieldType::String, 50);
    CDS.addField(QStringLiteral("Banco"), FieldType::String, 3);
    CDS.addField(QStringLiteral("Agencia"), FieldType::String, 4);
    CDS.addField(QStringLiteral("Conta"), FieldType::String, 10);
    CDS.addField(QStringLiteral("Titulo"), FieldType::String, 10);
    // One character: the first letter of the kind's caption, "C" for Cheque or "D" for Duplicata.
    CDS.addField(QStringLiteral("Tipo"), FieldType::String, 1);
    CDS.addField(QStringLiteral("Dias"), FieldType::Float);
    // Comp is the only field that may stay null: BitBtn9Click leaves it empty when no clearing
    // code is typed, and GravaOperacao stores it as null then.
    CDS.addField(QStringLiteral("Comp"), FieldType::Float);
}

void TfPropostaSimples::criaControles()
{
    auto *principal = new QVBoxLayout(this);
    // Everything below hangs off this vertical layout: assignor and operation side by side, then
    // the title being typed, the totals, the grid and the buttons.
    principal->setSizeConstraint(QLayout::SetFixedSize); // a fixed-size window

    // ---- assignor and operation
    auto *topo = new QHBoxLayout;
    principal->addLayout(topo);

    auto *gbCedente = new QGroupBox(QStringLiteral("Dados do Cedente"), this);
    gbCedente->setObjectName(QStringLiteral("GroupBox1"));
    auto *lc = new QVBoxLayout(gbCedente);
    // Made clickable below: an event filter opens the assignor search on a left-button release.
    lbl_Cedente = platform::NewLabel(gbCedente, CaptionCedente, "lbl_Cedente");
    lbl_Cedente->setCursor(Qt::PointingHandCursor);
    QFont negrito = lbl_Cedente->font();
    negrito.setBold(true);
    lbl_Cedente->setFont(negrito);
    lbl_cnpj = platform::NewLabel(gbCedente, QString(), "lbl_cnpj");
    lbl_disponivel = platform::NewLabel(gbCedente, QStringLiteral("Disponivel"), "lbl_disponivel");
    lc->addWidget(lbl_Cedente);
    lc->addWidget(lbl_cnpj);
    lc->addWidget(lbl_disponivel);
    lc->addStretch();
    topo->addWidget(gbCedente, 1);

    auto *gbOperacao = new QGroupBox(QStringLiteral("Dados da Operação"), this);
    gbOperacao->setObjectName(QStringLiteral("GroupBox2"));
    auto *lo = new QGridLayout(gbOperacao);
    EdtPAdv = NovoCalcEdit(gbOperacao, "EdtPAdv", QStringLiteral(",0.00##"), 4);
    EdtPIss = NovoCalcEdit(gbOperacao, "EdtPIss", QStringLiteral(",0.00##"), 4);
    EdtPCpmf = NovoCalcEdit(gbOperacao, "EdtPCpmf", QStringLiteral(",0.00##"), 4);
    EdtPIof = NovoCalcEdit(gbOperacao, "EdtPIof", QStringLiteral(",0.0000####"), 4);
    EdtSer = NovoCalcEdit(gbOperacao, "EdtSer", QStringLiteral(",0.00##"), 4);
    EdtOperacao = NovoCalcEdit(gbOperacao, "EdtOperacao", QStringLiteral(",0.00##"), 4);
    lbl_advlorem = platform::NewLabel(gbOperacao, QStringLiteral("0,00"), "lbl_advlorem");
    lbl_iss = platform::NewLabel(gbOperacao, QStringLiteral("0,00"), "lbl_iss");
    lbl_cpmf = platform::NewLabel(gbOperacao, QStringLiteral("0,00"), "lbl_cpmf");
    lbl_iof = platform::NewLabel(gbOperacao, QStringLiteral("0,00"), "lbl_iof");
    lbl_despesaservico = platform::NewLabel(gbOperacao, QStringLiteral("0,00"), "lbl_despesaservico");
    // Right-aligned with a common minimum width, so the computed deductions line up in one column.
    for (QLabel *l : {lbl_advlorem, lbl_iss, lbl_cpmf, lbl_iof, lbl_despesaservico}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(70);
    }
    // Kept as members, unlike the other captions, because aplicaModoCobranca renames them.
    Label9 = platform::NewLabel(gbOperacao, QStringLiteral("AdValorem:"), "Label9");
    Label11 = platform::NewLabel(gbOperacao, QStringLiteral("IOF Ad:"), "Label11");
    Label12 = platform::NewLabel(gbOperacao, QStringLiteral("IOF:"), "Label12");
    lo->addWidget(Label9, 0, 0);
    lo->addWidget(EdtPAdv, 0, 1);
    lo->addWidget(lbl_advlorem, 0, 2);
    lo->addWidget(platform::NewLabel(gbOperacao, QStringLiteral("ISS:"), "Label10"), 1, 0);
    lo->addWidget(EdtPIss, 1, 1);
    lo->addWidget(lbl_iss, 1, 2);
    lo->addWidget(Label11, 2, 0);
    // EdtPCpmf sits on the row captioned "IOF Ad:"; RecebeCedente loads it with the assignor's
    // IofAdicional, and lbl_cpmf beside it shows Totais.IOFAdicional.
    lo->addWidget(EdtPCpmf, 2, 1);
    lo->addWidget(lbl_cpmf, 2, 2);
    lo->addWidget(Label12, 3, 0);
    lo->addWidget(EdtPIof, 3, 1);
    lo->addWidget(lbl_iof, 3, 2);
    lo->addWidget(platform::NewLabel(gbOperacao, QStringLiteral("Desp. Serviço:"), "Label13"), 0, 3);
    lo->addWidget(EdtSer, 0, 4);
    lo->addWidget(lbl_despesaservico, 0, 5);
    lo->addWidget(platform::NewLabel(gbOperacao, QStringLiteral("Desp. Operação:"), "Label14"), 1, 3);
    lo->addWidget(EdtOperacao, 1, 4);
    // "Por Título" is read by taxasDigitadas through TaxasDaJanela, and toggling it recomputes the
    // totals at once.
    CheckBox1 = new QCheckBox(QStringLiteral("Por Título"), gbOperacao);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Its caption follows its state through chkJurosClick, and modoJuros turns its state into the
    // "E" or "S" passed to CalculaLiquido.
    chkJuros = new QCheckBox(QStringLiteral("Juros Simples"), gbOperacao);
    chkJuros->setObjectName(QStringLiteral("chkJuros"));
    lo->addWidget(CheckBox1, 2, 4);
    lo->addWidget(chkJuros, 3, 4);
    topo->addWidget(gbOperacao);

    // ---- the title being typed
    auto *gbTitulos = new QGroupBox(QStringLiteral("Titulos"), this);
    gbTitulos->setObjectName(QStringLiteral("GroupBox3"));
    auto *lt = new QGridLayout(gbTitulos);
    DTEntrada = new TDateEdit(gbTitulos);
    DTEntrada->setObjectName(QStringLiteral("DTEntrada"));
    DTEntrada->SetDefaultToday(true);
    DTEntrada->SetCheckOnExit(true);
    // The entry date starts blank; MostraCedente sets it to today once an assignor is chosen, and
    // ValidaTitulo refuses a title while it holds no stored text.
    DTEntrada->SetDate(QDate());
    DTVencimento = new TDateEdit(gbTitulos);
    DTVencimento->setObjectName(QStringLiteral("DTVencimento"));
    DTVencimento->SetCheckOnExit(true);
    EdtFator = NovoCalcEdit(gbTitulos, "EdtFator", QStringLiteral(",0.00##"), 4);
    EdtFloat = NovoCalcEdit(gbTitulos, "EdtFloat", QStringLiteral(",0"), 0);
    EdtValor = NovoCalcEdit(gbTitulos, "EdtValor", QStringLiteral(",0.00##"), 2); // money: cents only
    edt_cpf_cnpj = new TMaskEdit(gbTitulos);
    edt_cpf_cnpj->setObjectName(QStringLiteral("edt_cpf_cnpj"));
    // A masked CNPJ shows whole.
    edt_cpf_cnpj->setMinimumWidth(edt_cpf_cnpj->fontMetrics().horizontalAdvance(QStringLiteral("99.999.999/9999-99")) + 16);
    edt_NomeSacado = criaEdit(QStringLiteral("edt_NomeSacado"), 40, gbTitulos); // SACADOS.NOME
    edt_NomeSacado->setValidator(new Maiusculas(edt_NomeSacado));
    edt_NomeSacado->setMinimumWidth(260);
    // The five short edits map to list fields: Edit1 Banco (3), Edit2 Agencia (4), Edit3 Conta
    // (10), Edit4 Titulo (10), Edit5 Comp (3); each limit matches the field's length in criaLista.
    Edit1 = criaEdit(QStringLiteral("Edit1"), 3, gbTitulos);
    Edit2 = criaEdit(QStringLiteral("Edit2"), 4, gbTitulos);
    Edit3 = criaEdit(QStringLiteral("Edit3"), 10, gbTitulos);
    Edit4 = criaEdit(QStringLiteral("Edit4"), 10, gbTitulos);
    Edit5 = criaEdit(QStringLiteral("Edit5"), 3, gbTitulos);
    RadioGroup1 = new TRadioGroup(QStringLiteral("Tipo de Titulo"),
                                  {QStringLiteral("Cheque"), QStringLiteral("Duplicata")}, gbTitulos);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    // Cheque is the starting kind, so the cheque fields start enabled.
    RadioGroup1->SetItemIndex(0);
    BitBtn9 = platform::NewButton(gbTitulos, QStringLiteral("´Salvar na Lista"), "BitBtn9");
    Label5 = platform::NewLabel(gbTitulos, QStringLiteral("Fator"), "Label5");

    // The fields as wide as what they hold, in the font in use.
    LargurasDosCamposDoTitulo(EdtFloat, EdtFator, DTEntrada, DTVencimento, EdtValor);
    lt->addWidget(platform::NewLabel(gbTitulos, QStringLiteral("Entrada"), "Label1"), 0, 0);
    lt->addWidget(DTEntrada, 1, 0);
    lt->addWidget(Label5, 0, 1);
    lt->addWidget(EdtFator, 1, 1);
    lt->addWidget(platform::NewLabel(gbTitulos, QStringLiteral("Float"), "Label6"), 0, 2);
    lt->addWidget(EdtFloat, 1, 2);
    // The kind group spans rows 0 and 1 and columns 3 and 4; the document edit below it takes the
    // same two columns.
    lt->addWidget(RadioGroup1, 0, 3, 2, 2);
    lt->addWidget(platform::NewLabel(gbTitulos, QStringLiteral("Comp"), "Label15"), 0, 5);
    lt->addWidget(Edit5, 1, 5);
    lt->addWidget(platform::NewLabel(gbTitulos, QStringLiteral("Banco"), "Label16"), 0, 6);
    lt->addWidget(Edit1, 1, 6);
    lt->addWidget(platform::NewLabel(gbTitulos, QStringLiteral("Agência"), "Label17"), 0, 7);
    lt->addWidget(Edit2, 1, 7);
    lt->addWidget(platform::NewLabel(gbTitulos, QStringLiteral("Conta"), "Label18"), 0, 8);
    lt->addWidget(Edit3, 1, 8);
    lt->addWidget(platform::NewLabel(gbTitulos, QStringLiteral("No Título"), "Label19"), 2, 0);
    lt->addWidget(Edit4, 3, 0);
    lt->addWidget(platform::NewLabel(gbTitulos, QStringLiteral("Vencimento"), "Label2"), 2, 1);
    lt->addWidget(DTVencimento, 3, 1);
    lt->addWidget(platform::NewLabel(gbTitulos, QStringLiteral("Valor"), "Label3"), 2, 2);
    lt->addWidget(EdtValor, 3, 2);
    lt->addWidget(platform::NewLabel(gbTitulos, QStringLiteral("CPF/CNPJ "), "Label4"), 2, 3);
    lt->addWidget(edt_cpf_cnpj, 3, 3, 1, 2);
    lt->addWidget(platform::NewLabel(gbTitulos, QStringLiteral("Emitente"), "Label7"), 2, 5);
    lt->addWidget(edt_NomeSacado, 3, 5, 1, 3);
    lt->addWidget(BitBtn9, 3, 8);
    // The title-kind group spans the first two rows and makes them taller:
    // keep each caption right above its edit.
    for (int i = 0; i < lt->count(); ++i) {
        // Items without a widget, such as nested layouts, are skipped, and so is the group that
        // spans both rows.
        int row, column, rowSpan, columnSpan;
        lt->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        QWidget *w = lt->itemAt(i)->widget();
        if (!w || w == RadioGroup1)
            continue;
        if (row == 0)
            lt->setAlignment(w, Qt::AlignBottom);
        else if (row == 1)
            lt->setAlignment(w, Qt::AlignTop);
    }
    principal->addWidget(gbTitulos);

    // Typing order: what stays from title to title first, then the title.
    setTabOrder(DTEntrada, EdtFator);
    setTabOrder(EdtFator, EdtFloat);
    setTabOrder(EdtFloat, RadioGroup1->Button(0));
    setTabOrder(RadioGroup1->Button(0), RadioGroup1->Button(1));
    // The chain continues from the second radio button through the title's own fields and ends on
    // the add button, so Enter or Tab on the last field reaches BitBtn9.
    QWidget *anterior = RadioGroup1->Button(1);
    for (QWidget *w : std::initializer_list<QWidget *>{Edit5, Edit1, Edit2, Edit3, Edit4, DTVencimento, EdtValor,
                                                       edt_cpf_cnpj, edt_NomeSacado, BitBtn9}) {
        setTabOrder(anterior, w);
        anterior = w;
    }

    // ---- totals
    auto *pnlTotais = new QFrame(this);
    pnlTotais->setObjectName(QStringLiteral("Panel1"));
    pnlTotais->setFrameShape(QFrame::StyledPanel);
    auto *ltot = new QGridLayout(pnlTotais);
    ExLabel1 = platform::Named(new TExLabel(QStringLiteral("Valor Face.:"), pnlTotais), "ExLabel1");
    ExLabel2 = platform::Named(new TExLabel(QStringLiteral("Valor Compra.:"), pnlTotais), "ExLabel2");
    ExLabel3 = platform::Named(new TExLabel(QStringLiteral("Diferencial.:"), pnlTotais), "ExLabel3");
    ExLabel4 = platform::Named(new TExLabel(QStringLiteral("Liquido Final.:"), pnlTotais), "ExLabel4");
    auto *exLabel5 = platform::Named(new TExLabel(QStringLiteral("Prazo Médio.:"), pnlTotais), "ExLabel5");
    auto *exLabel6 = platform::Named(new TExLabel(QStringLiteral("Qt Títulos.:"), pnlTotais), "ExLabel6");
    lbl_face = platform::Named(new TExLabel(QStringLiteral("0,00"), pnlTotais), "lbl_face");
    lbl_compra = platform::Named(new TExLabel(QStringLiteral("0,00"), pnlTotais), "lbl_compra");
    lbl_diferencial = platform::Named(new TExLabel(QStringLiteral("0,00"), pnlTotais), "lbl_diferencial");
    lbl_liquido_final = platform::Named(new TExLabel(QStringLiteral("0,00"), pnlTotais), "lbl_liquido_final");
    lbl_prazomedio = platform::Named(new TExLabel(QStringLiteral("0,00"), pnlTotais), "lbl_prazomedio");
    lbl_qttitulos = platform::Named(new TExLabel(QStringLiteral("0"), pnlTotais), "lbl_qttitulos");
    const QList<QPair<TExLabel *, TExLabel *>> totais{{ExLabel1, lbl_face},       {ExLabel2, lbl_compra},
                                                      {ExLabel3, lbl_diferencial}, {ExLabel4, lbl_liquido_final},
                                                      {exLabel5, lbl_prazomedio},  {exLabel6, lbl_qttitulos}};
    // Six caption and value pairs in two rows of three: pair i goes to row i/3 and columns (i%3)*2
    // and the next one, so i = 4 (Prazo Médio) lands in row 1, columns 2 and 3.
    for (int i = 0; i < totais.size(); ++i) {
        totais[i].second->SetAlignment(Qt::AlignRight);
        totais[i].second->setMinimumWidth(100);
        ltot->addWidget(totais[i].first, i / 3, (i % 3) * 2);
        ltot->addWidget(totais[i].second, i / 3, (i % 3) * 2 + 1);
    }
    principal->addWidget(pnlTotais);

    // ---- the list
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setMinimumHeight(200);
    DBGrid1->setHorizontalHeader(new platform::ColumnTitleHeader(DBGrid1));
    DBGrid1->setVerticalHeader(new platform::RowNumberHeader(DBGrid1));
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    // The model reads CDS directly; the grid shows the rows as they are posted, except while
    // ControlesSuspensos disables the controls.
    DS = new platform::DataGridModel(&CDS, this);
    DS->setObjectName(QStringLiteral("DS"));
    // Each column as wide as its title or the widest text it shows, in the
    // grid's own font, and the grid as wide as all of them: no column is cut
    // and the list needs no sideways scrolling.
    const QFontMetrics texto = DBGrid1->fontMetrics();
    const auto largura = [this](const QString &cabecalho, const QString &amostra) {
        return LarguraColuna(DBGrid1, cabecalho, amostra);
    };
    const QString data = QStringLiteral("00/00/0000");
    const QString valor = QStringLiteral("9.999.999,99");
    // A column given an empty title keeps its field name as title; the names passed to largura are
    // the titles as the grid shows them, and "Tacob" is the title aplicaModoCobranca gives the
    // factor column.
    DS->setColumns({{QStringLiteral("Dt_Entrada"), QStringLiteral("Entrada"), largura(QStringLiteral("Entrada"), data)},
                    {QStringLiteral("Dt_Vencimento"), QStringLiteral("Vencimento"),
                     largura(QStringLiteral("Vencimento"), data)},
                    {QStringLiteral("Valor"), QString(), largura(QStringLiteral("Valor"), valor)},
                    {QStringLiteral("Liquido"), QString(), largura(QStringLiteral("Liquido"), valor)},
                    {QStringLiteral("Fator"), QString(), largura(QStringLiteral("Tacob"), QStringLiteral("99,9999"))},
                    {QStringLiteral("Float"), QString(), largura(QStringLiteral("Float"), QStringLiteral("999"))},
                    {QStringLiteral("Cpf_cnpj"), QStringLiteral("Cpf.Cnpj"),
                     largura(QStringLiteral("Cpf.Cnpj"), QStringLiteral("99.999.999/9999-99"))},
                    // Debtors' names run to 40 characters; most are shorter.
                    {QStringLiteral("Nome"), QString(),
                     largura(QStringLiteral("Nome"), QStringLiteral("MERCADO CENTRAL DO NORTE LTDA"))},
                    {QStringLiteral("Banco"), QString(), largura(QStringLiteral("Banco"), QStringLiteral("999"))},
                    {QStringLiteral("Agencia"), QString(), largura(QStringLiteral("Agencia"), QStringLiteral("9999"))},
                    {QStringLiteral("Conta"), QString(), largura(QStringLiteral("Conta"), QStringLiteral("9999999999"))},
                    {QStringLiteral("Titulo"), QString(), largura(QStringLiteral("Titulo"), QStringLiteral("9999999999"))},
                    {QStringLiteral("Tipo"), QString(), largura(QStringLiteral("Tipo"), QStringLiteral("D"))},
                    {QStringLiteral("Dias"), QString(), largura(QStringLiteral("Dias"), QStringLiteral("9999"))},
                    {QStringLiteral("Comp"), QString(), largura(QStringLiteral("Comp"), QStringLiteral("999"))}});
    int larguraColunas = 0;
    for (const platform::GridColumn &c : DS->columns())
        larguraColunas += c.width;
    // Room for the row indicator (up to three digits), the frame and the
    // vertical scroll bar once the list is longer than the grid.
    const int indicador = texto.horizontalAdvance(QStringLiteral("999")) + 12;
    // A font larger than the program's own may make this wider than the work
    // area: the window then narrows the list, which scrolls sideways
    // (CabeNaArea, when the window opens).
    DBGrid1->setMinimumWidth(larguraColunas + indicador + 2 * DBGrid1->frameWidth()
                             + DBGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
    DBGrid1->setWordWrap(false);
    // Titles change only through the window's own commands, which keep each
    // row's term and net value in step with its value, dates and factor.
    DS->setReadOnly(true);
    platform::DataGridBinder::bind(DBGrid1, DS);
    principal->addWidget(DBGrid1);

    // ---- buttons
    auto *botoes = new QHBoxLayout;
    BitBtn1 = platform::NewButton(this, QStringLiteral("&Recalcular Proposta - F3"), "BitBtn1");
    BitBtn2 = platform::NewButton(this, QStringLiteral("&Consultar Títulos - F4"), "BitBtn2");
    BitBtn3 = platform::NewButton(this, QStringLiteral("&Salvar Proposta - F5"), "BitBtn3");
    BitBtn4 = platform::NewButton(this, QStringLiteral("&Imprimir Simulação - F8"), "BitBtn4");
    BitBtn5 = platform::NewButton(this, QStringLiteral("Imprimir &Protocolo - F7"), "BitBtn5");
    BitBtn6 = platform::NewButton(this, QStringLiteral("&Imp. Proposta Salva- F6"), "BitBtn6");
    BitBtn7 = platform::NewButton(this, QStringLiteral("&Imprimir"), "BitBtn7");
    BitBtn8 = platform::NewButton(this, QStringLiteral("&Fechar"), "BitBtn8");
    // The layout order is not the creation order; BitBtn2, BitBtn5 and BitBtn7 are added but
    // hidden below, and aplicaModoCobranca also hides BitBtn4.
    for (QPushButton *b : {BitBtn1, BitBtn3, BitBtn6, BitBtn4, BitBtn2, BitBtn5, BitBtn7})
        botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(BitBtn8);
    BitBtn2->hide();
    BitBtn5->hide();
    BitBtn7->hide();
    principal->addLayout(botoes);

    // ---- popup menu of the grid and the totals panel
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each menu action calls a member handler through platform::Guard, the same wrapper the
    // buttons use.
    auto acao = [this](const QString &name, const QString &caption, void (TfPropostaSimples::*handler)()) {
        QAction *a = PopupMenu1->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, platform::Guard([this, handler] { (this->*handler)(); }));
        return a;
    };
    MudarDataEntrada = acao(QStringLiteral("MudarDataEntrada"), QStringLiteral("Mudar data de Entrada dos Titulos"),
                            &TfPropostaSimples::MudarDataEntradaClick);
    MudarFloat = acao(QStringLiteral("MudarFloat"), QStringLiteral("Mudar Float da Operação"),
                      &TfPropostaSimples::MudarFloatClick);
    MudarTaxa = acao(QStringLiteral("MudarTaxa"), QStringLiteral("Mudar Taxa da Operação"),
                     &TfPropostaSimples::MudarTaxaClick);
    MudarValor = acao(QStringLiteral("MudarValor"), QStringLiteral("Mudar Valor dos Titulos"),
                      &TfPropostaSimples::MudarValorClick);
    ExcluirTitulo = acao(QStringLiteral("ExcluirTitulo"), QStringLiteral("Excluir Titulo Selecionado"),
                         &TfPropostaSimples::ExcluirTituloClick);
    PopupMenu1->addSeparator();
    ExcluirTodos = acao(QStringLiteral("ExcluirTodos"), QStringLiteral("Exlcuir Todos Titulos"),
                        &TfPropostaSimples::ExcluirTodosClick);
    FocoChequeTitulo = acao(QStringLiteral("FocoChequeTitulo"), QStringLiteral("Foco No.Título para Cheques"),
                            &TfPropostaSimples::FocoChequeClick);
    // Checkable, and its check mark is read again from the FocoCheque setting each time the menu
    // opens, so it shows the stored setting rather than the last click.
    FocoChequeTitulo->setCheckable(true);
    connect(PopupMenu1, &QMenu::aboutToShow, this, platform::Guard([this] {
                FocoChequeTitulo->setChecked(LeParametro(parametros::FocoCheque) == QLatin1String("S"));
            }));
    // The grid and the totals panel open the same menu at the clicked point, in screen
    // coordinates.
    for (QWidget *w : std::initializer_list<QWidget *>{DBGrid1, pnlTotais}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &pos) { PopupMenu1->popup(w->mapToGlobal(pos)); });
    }

    // ---- events
    nomeSacadoSomenteLeitura(true);
    // A left-button release on the assignor label opens the search and is swallowed; every other
    // event passes on unchanged.
    lbl_Cedente->installEventFilter(new FiltroEventos(this, [this](QObject *, QEvent *event) {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            platform::Guarded([this] { SelecionaCedente(); });
            return true;
        }
        return false;
    }));
    // Bank, agency, account, number and clearing code take digits and "."
    // only, typed or pasted; other characters are dropped without a word.
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, Edit5})
        static_cast<platform::LineEdit *>(e)->SetAcceptedCharacters(
            [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'.'; });
    // The document the same, with the punctuation it shows when masked.
    edt_cpf_cnpj->SetAcceptedCharacters(
        [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'/'; });

    // Changing the kind enables or disables the cheque fields and moves the focus to the next
    // field to type.
    connect(RadioGroup1, &TRadioGroup::itemIndexChanged, this, platform::Guard([this] { RadioGroup1Click(); }));
    connect(chkJuros, &QCheckBox::toggled, this, platform::Guard([this] { chkJurosClick(); }));
    connect(CheckBox1, &QCheckBox::toggled, this, platform::Guard([this] { CalculaTotais(); }));
    connect(BitBtn1, &QPushButton::clicked, this, platform::Guard([this] { CalculaTotais(); }));
    connect(BitBtn3, &QPushButton::clicked, this, platform::Guard([this] { SalvarProposta(); }));
    connect(BitBtn6, &QPushButton::clicked, this, platform::Guard([this] { BitBtn6Click(); }));
    connect(BitBtn4, &QPushButton::clicked, this, platform::Guard([this] { BitBtn4Click(); }));
    connect(BitBtn8, &QPushButton::clicked, this, platform::Guard([this] { Close(); }));
    connect(BitBtn9, &QPushButton::clicked, this, platform::Guard([this] { BitBtn9Click(); }));

    // Leaving any rate or fee edit recomputes the totals with the new value.
    for (TExCalcEdit *e : {EdtPAdv, EdtPIss, EdtPIof, EdtPCpmf, EdtSer, EdtOperacao})
        onExit(e, [this] { CalculaTotais(); });
    onEnter(edt_cpf_cnpj, [this] { edt_cpf_cnpjEnter(); });
    // Leaving the document edit masks and checks the document, then looks up its debtor.
    onExit(edt_cpf_cnpj, [this] { edt_cpf_cnpjExit(); });

    // F2, F3, F5 and F6 repeat the assignor search, recalculation, save and saved-proposal print;
    // F8 is bound separately because it depends on the simulation button.
    onKey(QKeyCombination(Qt::Key_F2), [this] { SelecionaCedente(); });
    onKey(QKeyCombination(Qt::Key_F3), [this] { CalculaTotais(); });
    onKey(QKeyCombination(Qt::Key_F5), [this] { SalvarProposta(); });
    onKey(QKeyCombination(Qt::Key_F6), [this] { BitBtn6Click(); });
    // The simulation is not offered in collection mode.
    onKey(QKeyCombination(Qt::Key_F8), [this] {
        if (!BitBtn4->isHidden())
            BitBtn4Click();
    });
}

void TfPropostaSimples::aplicaModoCobranca()
{
    // Collection mode relabels the factor, the two IOF rows, the ad valorem row and the four
    // totals, and retitles the factor column of the grid.
    Label5->setText(QStringLiteral("Tacob"));
    Label12->setText(QStringLiteral("Float 1"));
    Label11->setText(QStringLiteral("Float 2"));
    Label9->setText(QStringLiteral("Tx. Serviço.:"));
    ExLabel1->SetCaption(QStringLiteral("Total.:"));
    ExLabel2->SetCaption(QStringLiteral("Deduções.:"));
    ExLabel3->SetCaption(QStringLiteral("Rec.Serviço.:"));
    ExLabel4->SetCaption(QStringLiteral("Valor Final.:"));
    DS->setColumnTitle(DS->columnOfField(QStringLiteral("Fator")), QStringLiteral("Tacob"));
    // Documentos switches its own prints; hiding BitBtn4 also turns F8 off, since its handler
    // checks whether the button is hidden.
    Documentos->ModoCobranca();
    BitBtn4->hide();
}

// ---------------------------------------------------------------------------
// The assignor

void TfPropostaSimples::SelecionaCedente()
{
    // While the window waits on other work, the search is not opened.
    if (IsWaiting())
        return;
    // Cleared before the search so that only a call to RecebeCedente during this search counts as
    // a choice.
    m_cedenteRecebido = false;
    registers::BuscaCedente(this, core::TagEntradaTitulos);
    // A search closed without a choice leaves the proposal as it was.
    if (!m_cedenteRecebido || CodigoCedente == 0)
        return;
    // CedenteProposta keeps the assignor for printing after a save resets CodigoCedente; the last
    // operation number is forgotten.
    CedenteProposta = CodigoCedente;
    NumeroAditivo = 0;
    MostraCedente();
    // Reopening empties the in-memory list: the titles typed for the previous assignor are dropped
    // without a question.
    CDS.Close();
    CDS.Open();
    CalculaTotais(); // the emptied list, with the new assignor's rates
}

void TfPropostaSimples::RecebeCedente(const core::CedenteEscolhido &cedente)
{
    // Called back while the search is open; it loads the assignor's rates into the edits, but the
    // labels and the list are refreshed only by SelecionaCedente afterwards.
    CodigoCedente = cedente.Codigo;
    NomeCedente = cedente.Nome;
    CgcCedente = cedente.Cgc;
    EdtPAdv->SetValue(cedente.AdValorem);
    EdtPIss->SetValue(cedente.Iss);
    EdtPCpmf->SetValue(cedente.IofAdicional);
    EdtPIof->SetValue(cedente.Iof);
    EdtOperacao->SetValue(cedente.DespOperacao);
    EdtSer->SetValue(cedente.DespServico);
    EdtFloat->SetValue(cedente.Float);
    EdtFator->SetValue(cedente.Fator);
    // TipoCalculo "1" checks the box, which modoJuros reads as compound interest ("E").
    chkJuros->setChecked(cedente.TipoCalculo == QLatin1String("1"));
    m_cedenteRecebido = true;
}

void TfPropostaSimples::MostraCedente()
{
    // Shows the chosen assignor; the entry date is reset to today and RadioGroup1Click refreshes
    // the cheque fields and the focus for the current kind.
    lbl_Cedente->setText(NomeCedente);
    lbl_cnpj->setText(QStringLiteral("CNPJ: ") + CgcCedente);
    DTEntrada->SetDate(QDate::currentDate());
    RadioGroup1Click();
    // The document edit gets a fixed text only when it is empty, so a document already typed
    // stays.
    if (edt_cpf_cnpj->Text().isEmpty())
        edt_cpf_cnpj->SetText(QStringLiteral("11111111111"));
    // setChecked in RecebeCedente emits toggled only when the state changes, so the caption is set
    // here explicitly.
    chkJurosClick();
}

void TfPropostaSimples::habilitaCamposCheque(bool on)
{
    // The title number Edit4 stays enabled for both kinds; only the clearing code, bank, agency
    // and account are for cheques.
    for (QLineEdit *e : {Edit5, Edit1, Edit2, Edit3})
        e->setEnabled(on);
}

void TfPropostaSimples::focaProximoTitulo()
{
    // With a cheque and FocoCheque set to "N" the focus goes to the clearing code, the first
    // cheque field; any other kind or setting value goes to the title number.
    if (RadioGroup1->ItemIndex() == 0 && LeParametro(parametros::FocoCheque) == QLatin1String("N"))
        Edit5->setFocus();
    else
        Edit4->setFocus();
}

void TfPropostaSimples::RadioGroup1Click()
{
    habilitaCamposCheque(RadioGroup1->ItemIndex() == 0);
    focaProximoTitulo();
}

void TfPropostaSimples::chkJurosClick()
{
    chkJuros->setText(chkJuros->isChecked() ? QStringLiteral("Juros Composto") : QStringLiteral("Juros Simples"));
}

QString TfPropostaSimples::modoJuros() const
{
    // "E" for compound and "S" for simple interest: the mode CalculaLiquido uses for each title's
    // net value.
    return chkJuros->isChecked() ? QStringLiteral("E") : QStringLiteral("S");
}

// ---------------------------------------------------------------------------
// Checking and adding a title

bool TfPropostaSimples::erro(const QString &message, QWidget *focus)
{
    // Always returns false, so a check can end with return erro(...); a null focus leaves the
    // focus where it is.
    MessageDlg(message, mtError, mbOK);
    if (focus)
        focus->setFocus();
    return false;
}

void TfPropostaSimples::edt_cpf_cnpjEnter()
{
    // Entered from the keyboard (Tab, Backtab, Enter) the whole text is
    // selected, to be typed over, whatever state the edit was left in (a
    // check that failed elsewhere leaves it masked, and a masked edit
    // entered by Tab puts the cursor at its end); it stays so without the
    // mask. A click leaves the cursor where it fell.
    edt_cpf_cnpj->RemoveMask();
    // A mouse click keeps the cursor where it fell; any other way in selects all the text.
    if (EnterReason() != Qt::MouseFocusReason)
        edt_cpf_cnpj->selectAll();
}

void TfPropostaSimples::edt_cpf_cnpjExit()
{
    // The debtor is looked up only when the document passed its mask and check.
    if (VerificaDocumento())
        ValidaTitulo();
}

bool TfPropostaSimples::VerificaDocumento()
{
    return MascaraEValidaDocumento(edt_cpf_cnpj);
}

void TfPropostaSimples::nomeSacadoSomenteLeitura(bool readOnly)
{
    edt_NomeSacado->setReadOnly(readOnly);
    QPalette p = edt_NomeSacado->palette();
    p.setColor(QPalette::Base, readOnly ? CorSomenteLeitura : CorEditavel);
    edt_NomeSacado->setPalette(p);
}

bool TfPropostaSimples::ValidaTitulo()
{
    // The checks run in order and stop at the first failure, which shows its message and focuses
    // its field: assignor, factor, entry date, value, sign of the value, due date, then the order
    // of the dates.
    if (CodigoCedente == 0)
        return erro(QStringLiteral("Selecione o Cedente."), nullptr);
    // A zero value and an empty text are both refused; EdtValor and MudarTaxaClick use the same
    // test.
    if (EdtFator->Value() == 0 || EdtFator->Text().isEmpty())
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
    // Only a due date before the entry date is refused; a title due on its entry day passes.
    if (DTEntrada->Date() > DTVencimento->Date())
        return erro(QStringLiteral("Data de Vencimento não pode ser meno que a data da entrada."), DTVencimento);

    // The debtor, by the digits of the document.
    const QString digitos = SoNumeros(edt_cpf_cnpj->Text()).left(18);
    const bool mesmoDocumento = !digitos.isEmpty() && digitos == m_documentoConsultado;
    if (mesmoDocumento && !edt_NomeSacado->isReadOnly())
        return true; // the name of this new debtor is being typed: keep it
    // Any other document starts a new lookup, and the name edit goes back to read-only until the
    // lookup finds nothing.
    m_documentoConsultado = digitos;
    nomeSacadoSomenteLeitura(true);
    if (digitos.isEmpty()) {
        // No document: nothing to look up (a lookup would find any debtor
        // stored without one).
        edt_NomeSacado->clear();
        return true;
    }
    // The debtor is looked up by the document's digits alone, the same digits GravaSacado stores
    // and GravaOperacao matches.
    TSacado sacado;
    sacado.Cgc = digitos;
    sacado.BuscaCgc();
    if (sacado.Encontrado) {
        if (edt_NomeSacado->text() != sacado.Nome) // confirming, it is usually there already
            edt_NomeSacado->setText(sacado.Nome);
    } else {
        // A new debtor: its name is typed here. A name typed before for the
        // same document (the title was not confirmed) stays.
        nomeSacadoSomenteLeitura(false);
        if (!mesmoDocumento)
            edt_NomeSacado->clear();
        edt_NomeSacado->setFocus();
    }
    return true;
}

int TfPropostaSimples::ProximoCodigoSacado()
{
    // The next code is the highest stored code plus one: with 57 as the highest, 58. With an empty
    // table the maximum reads as 0 and gives 1; with no row returned at all the result is 1 too.
    const std::optional<QVariantList> linha = ConsultaLinha(QStringLiteral("SELECT MAX(CODIGO) FROM SACADOS"));
    if (!linha)
        return 1;
    return linha->value(0).toInt() + 1;
}

void TfPropostaSimples::GravaSacado()
{
    if (edt_NomeSacado->isReadOnly())
        return; // a debtor already stored
    // The same first 18 digits that ValidaTitulo looked up and that GravaOperacao matches debtors
    // by.
    const QString documento = SoNumeros(edt_cpf_cnpj->Text()).left(18);
    // The document is held and looked up again inside the transaction that
    // stores the debtor, so two desks typing one new debtor store it once;
    // a code or document another desk held meanwhile is tried again, while
    // the attempts together have not waited as long as one write waits.
    const EsperaDaGravacao espera;
    // Up to three attempts, each in its own transaction, bounded also by the shared wait in
    // espera.
    for (int tentativa = 1;; ++tentativa) {
        // The method opens, commits and cancels only a transaction it opened itself; inside a
        // caller's transaction it joins that one and never retries.
        const bool propria = !EmTransacao();
        if (propria)
            IniciaTransacao();
        try {
            ReservaDocumentoSacado(documento);
            const int codigo = ProximoCodigoSacado();
            QSqlQuery query(Conexao());
            query.prepare(QStringLiteral("insert into SACADOS (codigo, nome, cgc) values (:codigo, :nome, :cgc)"));
            query.bindValue(QStringLiteral(":codigo"), codigo);
            query.bindValue(QStringLiteral(":nome"), edt_NomeSacado->text());
            // The same digits the title's debtor is looked up by.
            query.bindValue(QStringLiteral(":cgc"), documento);
            // The failure is classified so the handler below can tell a conflict or duplicate key,
            // which is retried, from any other failure.
            if (!query.exec())
                throw platform::DbError(MensagemBanco(query.lastError()), platform::classifyDbError(query.lastError()));
            if (propria)
                ConfirmaTransacao();
            return;
        } catch (const platform::DbError &e) {
            if (propria)
                CancelaTransacao();
            // Retried only in its own transaction and only for a conflict or a duplicate key;
            // everything else propagates at once.
            if (!propria || (e.kind() != platform::DbFailure::Conflict && e.kind() != platform::DbFailure::DuplicateKey))
                throw;
            // On the third attempt or once the wait is used up, a duplicate key is reported as a
            // lock timeout and any other conflict as it came.
            if (tentativa == 3 || espera.Esgotada()) {
                // A code another desk held all that time: the key refused it
                // once the wait ran out.
                if (e.kind() == platform::DbFailure::DuplicateKey)
                    throw platform::DbError(platform::lockTimeoutMessage(), platform::DbFailure::LockTimeout);
                throw;
            }
        } catch (const platform::Error &e) {
            if (propria)
                CancelaTransacao();
            // A platform::Error with exactly this message makes the window look the document up
            // again and show that debtor; the error still propagates, so the title is not added
            // this time.
            if (e.message() == QStringLiteral("Sacado já Cadastrado")) {
                // Registered at another desk meanwhile: the window shows that
                // debtor, and the title is confirmed again with it.
                m_documentoConsultado.clear();
                ValidaTitulo();
            }
            throw;
        } catch (...) {
            if (propria)
                CancelaTransacao();
            throw;
        }
    }
}

void TfPropostaSimples::BitBtn9Click()
{
    // The same checks as leaving the document edit: no title goes into the
    // list without an assignor, a factor, dates and a value.
    if (!VerificaDocumento() || !ValidaTitulo())
        return;
    // ValidaTitulo accepts an empty document, but a title is not added without one.
    if (SoNumeros(edt_cpf_cnpj->Text()).isEmpty()) {
        erro(QStringLiteral("Informar o CPF/CNPJ do Emitente."), edt_cpf_cnpj);
        return;
    }
    // A name is required only for a debtor not found, since a found debtor's name is filled in and
    // read-only.
    if (!edt_NomeSacado->isReadOnly() && edt_NomeSacado->text().trimmed().isEmpty()) {
        erro(QStringLiteral("Informar o Nome do Emitente."), edt_NomeSacado);
        return;
    }
    // Only Yes adds the title; either answer ends with the name edit read-only again.
    if (MessageDlg(QStringLiteral("Deseja incluir o titulo."), mtConfirmation, mbYes | mbNo) == mrYes) {
        // Everything that may fail is worked out before the debtor is stored.
        platform::LookupScope consultas(Conexao()); // the holidays and the next code in one go
        const QDate entrada = DTEntrada->Date();
        const QDate vencimento = DTVencimento->Date();
        const double fator = EdtFator->Value();
        const double valor = EdtValor->Value();
        const double flutuacao = EdtFloat->Value();
        const QString comp = Edit5->text().trimmed();
        // An empty clearing code gives a null value, stored as null in the list and later in the
        // operation.
        const QVariant compValor = comp.isEmpty() ? QVariant() : QVariant(StrToFloat(comp));
        // The float is rounded before CalculaDias: a float of 2.5 counts as 2 days and 3.5 as 4.
        const int dias = CalculaDias(Arredonda(flutuacao), entrada, vencimento);
        const double liquido = CalculaLiquido(dias, modoJuros(), fator, valor);

        // The debtor is stored before the row is appended, so a failure here throws out of the
        // method and leaves the list untouched.
        GravaSacado();

        // The data version before the append; the check after the post compares against it.
        const quint64 versao = CDS.dataVersion();
        {
            // The grid takes the title in once, as one new row.
            CDS.DisableControls();
            // The scope guard enables the controls again even when the append or a field write
            // throws.
            const auto controles = qScopeGuard([this] { CDS.EnableControls(); });
            CDS.Append();
            try {
                CDS.FieldByName(QStringLiteral("Dt_Entrada"))->setAsDateTime(DataHora(entrada));
                CDS.FieldByName(QStringLiteral("Dt_Vencimento"))->setAsDateTime(DataHora(vencimento));
                CDS.FieldByName(QStringLiteral("Valor"))->setAsFloat(valor);
                CDS.FieldByName(QStringLiteral("Liquido"))->setAsFloat(liquido);
                CDS.FieldByName(QStringLiteral("Fator"))->setAsFloat(fator);
                CDS.FieldByName(QStringLiteral("Float"))->setAsFloat(flutuacao);
                CDS.FieldByName(QStringLiteral("Cpf_cnpj"))->setAsString(edt_cpf_cnpj->Text());
                CDS.FieldByName(QStringLiteral("Nome"))->setAsString(edt_NomeSacado->text());
                CDS.FieldByName(QStringLiteral("Banco"))->setAsString(Edit1->text());
                CDS.FieldByName(QStringLiteral("Agencia"))->setAsString(Edit2->text());
                CDS.FieldByName(QStringLiteral("Conta"))->setAsString(Edit3->text());
                CDS.FieldByName(QStringLiteral("Titulo"))->setAsString(Edit4->text());
                // The first letter of the chosen kind's caption: "C" for Cheque, "D" for
                // Duplicata.
                CDS.FieldByName(QStringLiteral("Tipo"))->setAsString(RadioGroup1->ItemText().left(1));
                CDS.FieldByName(QStringLiteral("Dias"))->setAsFloat(dias);
                CDS.FieldByName(QStringLiteral("Comp"))->setValue(compValor);
                CDS.Post();
            } catch (...) {
                // A half-filled row is discarded before the exception propagates, so the list
                // never holds an incomplete title.
                CDS.Cancel();
                throw;
            }
        }
        // The totals take the new last title in without reading the list again.
        if (m_versaoTitulos == versao && CDS.dataVersion() == versao + 1 && CDS.RecNo() == CDS.RecordCount()) {
            m_somaTitulos.soma(titulo(CDS.FieldByName(QStringLiteral("Valor")),
                                      CDS.FieldByName(QStringLiteral("Liquido")),
                                      CDS.FieldByName(QStringLiteral("Dias"))));
            m_versaoTitulos = CDS.dataVersion();
        }

        // Recomputes the labels; after the fast path above the version matches, so the list is not
        // read again.
        CalculaTotais();

        // Ready for the next title: the date of entry, factor, float and
        // kind stay.
        EdtValor->SetValue(0);
        DTVencimento->SetDate(QDate());
        edt_cpf_cnpj->RemoveMask();
        for (QLineEdit *e : {edt_NomeSacado, Edit5, Edit1, Edit2, Edit3, Edit4})
            if (!e->text().isEmpty())
                e->clear();
        focaProximoTitulo();
    }
    // Reached whether or not the title was added, so a name typed for a new debtor cannot be
    // edited again until the document is looked up anew.
    nomeSacadoSomenteLeitura(true);
}

// ---------------------------------------------------------------------------
// Totals

void TfPropostaSimples::SomaTitulos::soma(const TituloTotais &titulo)
{
    // as CalculaTotais adds a title in
    face += titulo.Valor;
    // valorDias weights each title's days by its value: 1000 over 30 days and 3000 over 60 days
    // give 210000 over a face of 4000, an average term of 52.5 days.
    liquido += titulo.Liquido;
    n += 1;
    valorDias += titulo.Valor * titulo.Dias;
}

void TfPropostaSimples::CalculaTotais()
{
    // The list is read again only when it changed since it was read last
    // (a title added at the end was taken in as it was added); either way
    // the list is left after its last row.
    CDS.CheckBrowseMode();
    {
        ControlesSuspensos suspensos(CDS);
        // A version different from the one last summed means titles were edited, deleted or added
        // outside the fast path, so the sums start over from the first row.
        if (m_versaoTitulos != CDS.dataVersion()) {
            m_somaTitulos = SomaTitulos();
            const platform::Field *valor = CDS.FieldByName(QStringLiteral("Valor"));
            const platform::Field *liquido = CDS.FieldByName(QStringLiteral("Liquido"));
            const platform::Field *dias = CDS.FieldByName(QStringLiteral("Dias"));
            for (CDS.First(); !CDS.Eof(); CDS.Next())
                m_somaTitulos.soma(titulo(valor, liquido, dias));
            m_versaoTitulos = CDS.dataVersion();
        } else {
            // Nothing changed: the sums stand, and the cursor is still moved to the last row, as
            // the full walk would leave it.
            CDS.Last();
        }
    }
    const TaxasDocumento taxas = taxasDigitadas();
    const SomaTitulos &s = m_somaTitulos;
    // The average term is valorDias divided by face; the division is skipped when face is zero,
    // which for an empty list means both sums are 0.
    Totais = CalculaEncargos(s.face, s.liquido, s.n, s.face != 0 ? s.valorDias / s.face : s.valorDias, taxas.Taxas,
                             taxas.PorTitulo, ConfiguracaoTotais::LeCompra());

    // Each label shows one part of Totais; lbl_cpmf carries the additional IOF.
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

void TfPropostaSimples::LimpaProposta(bool esquecerCedente)
{
    // Forgetting the assignor clears its code and rates but not CedenteProposta or NomeCedente,
    // which BitBtn6Click still needs to print the operation just saved.
    if (esquecerCedente) {
        CodigoCedente = 0;
        lbl_Cedente->setText(CaptionCedente);
        lbl_disponivel->clear();
        lbl_cnpj->clear();
        for (TExCalcEdit *e : {EdtPAdv, EdtPIss, EdtPCpmf, EdtPIof, EdtSer, EdtOperacao})
            e->SetValue(0);
    }
    const QString zero = FormataTotal(0);
    for (TExLabel *l : {lbl_face, lbl_compra, lbl_diferencial, lbl_prazomedio, lbl_liquido_final})
        l->SetCaption(zero);
    for (QLabel *l : {lbl_advlorem, lbl_iss, lbl_iof, lbl_cpmf})
        l->setText(zero);
    lbl_qttitulos->SetCaption(QStringLiteral("0"));
    const double tarifaServico = Totais.TarifaServico; // its label is left as it is
    // The computed totals reset to a fresh TotaisProposta, except the service fee copied back
    // below.
    Totais = TotaisProposta();
    Totais.TarifaServico = tarifaServico;
}

// ---------------------------------------------------------------------------
// The popup menu

void TfPropostaSimples::alteraTodos(const std::function<void()> &escreve)
{
    {
        // Every row is rewritten in one walk with the controls suspended; the interest mode is
        // read once, so all rows use the same mode.
        ControlesSuspensos suspensos(CDS);
        const QString modo = modoJuros();
        for (CDS.First(); !CDS.Eof(); CDS.Next()) {
            CDS.Edit();
            try {
                // The caller's function writes the changed field into the row being edited; days
                // and net value are then recomputed from that row's own fields.
                escreve();
                // Each row keeps its own dates, float, factor and value.
                const int dias = CalculaDias(Arredonda(CDS.FieldByName(QStringLiteral("Float"))->AsFloat()),
                                             CDS.FieldByName(QStringLiteral("Dt_Entrada"))->AsDate(),
                                             CDS.FieldByName(QStringLiteral("Dt_Vencimento"))->AsDate());
                CDS.FieldByName(QStringLiteral("Dias"))->setAsFloat(dias);
                CDS.FieldByName(QStringLiteral("Liquido"))
                    ->setAsFloat(CalculaLiquido(dias, modo, CDS.FieldByName(QStringLiteral("Fator"))->AsFloat(),
                                                CDS.FieldByName(QStringLiteral("Valor"))->AsFloat()));
                CDS.Post();
            } catch (...) {
                // A failed row is cancelled and the walk stops; rows already posted keep their new
                // values and the totals are not recomputed.
                CDS.Cancel();
                throw;
            }
        }
    }
    // The walk changed the data version, so this reads the whole list again.
    CalculaTotais();
}

void TfPropostaSimples::MudarDataEntradaClick()
{
    // The date is read once, before the walk; an empty entry date is written to every row as null.
    const QDateTime entrada = DataHora(DTEntrada->Date());
    alteraTodos([&] { CDS.FieldByName(QStringLiteral("Dt_Entrada"))->setAsDateTime(entrada); });
}

void TfPropostaSimples::MudarFloatClick()
{
    const double flutuacao = EdtFloat->Value();
    alteraTodos([&] { CDS.FieldByName(QStringLiteral("Float"))->setAsFloat(flutuacao); });
}

void TfPropostaSimples::MudarTaxaClick()
{
    // The same factor check as ValidaTitulo, so no row gets a zero factor.
    if (EdtFator->Value() == 0 || EdtFator->Text().isEmpty()) {
        erro(QStringLiteral("Fator não pode ser vazio."), EdtFator);
        return;
    }
    const double fator = EdtFator->Value();
    alteraTodos([&] { CDS.FieldByName(QStringLiteral("Fator"))->setAsFloat(fator); });
}

void TfPropostaSimples::MudarValorClick()
{
    // The same value checks as ValidaTitulo: not zero, not empty, not negative.
    if (EdtValor->Value() == 0 || EdtValor->Text().isEmpty()) {
        erro(QStringLiteral("Valor não pode ser vazio."), EdtValor);
        return;
    }
    if (EdtValor->Value() < 0) {
        erro(QStringLiteral("Valor não pode ser negativo."), EdtValor);
        return;
    }
    const double valor = EdtValor->Value();
    alteraTodos([&] { CDS.FieldByName(QStringLiteral("Valor"))->setAsFloat(valor); });
}

void TfPropostaSimples::ExcluirTituloClick()
{
    if (CDS.IsEmpty())
        return;
    // Deletes the grid's current row; the changed version makes CalculaTotais read the list again.
    CDS.Delete();
    CalculaTotais();
}

void TfPropostaSimples::ExcluirTodosClick()
{
    {
        ControlesSuspensos suspensos(CDS);
        // Always deletes the first row until none is left.
        while (!CDS.IsEmpty()) {
            CDS.First();
            CDS.Delete();
        }
    }
    // The assignor and its rates stay; only the totals labels are zeroed.
    LimpaProposta(false);
}

void TfPropostaSimples::FocoChequeClick()
{
    // AlternaFocoCheque changes the stored setting and returns its new value, which the check mark
    // then shows.
    FocoChequeTitulo->setChecked(AlternaFocoCheque() == QLatin1String("S"));
}

// ---------------------------------------------------------------------------
// Saving

void TfPropostaSimples::SalvarProposta()
{
    // An empty list is not saved and gives no message.
    if (CDS.IsEmpty())
        return;
    if (CodigoCedente == 0) {
        erro(QStringLiteral("Selecione o Cedente."), nullptr);
        return;
    }
    int numero = 0;
    // GravaOperacao runs inside the transaction SalvaPropostaEmTransacao manages; a failed save or
    // one that stored nothing leaves the list and the assignor as they are.
    if (!SalvaPropostaEmTransacao(m_gravacao, [&] { GravaOperacao(numero); }) || m_gravacao.Gravadas().isEmpty())
        return;
    // Committed (or an earlier save of the list found committed): the window
    // lets go of the titles and the assignor, keeping the operation and its
    // rates for printing.
    numero = m_gravacao.Gravadas().value(CodigoCedente);
    NumeroAditivo = numero;
    // The rates used are kept per assignor and operation number, for TaxasImpressao when the
    // operation's stored rates cannot be read.
    m_taxasSalvas.insert({CodigoCedente, numero}, taxasDigitadas());
    CDS.Close();
    CDS.Open();
    // Close and Open empty the list, so FormCloseQuery no longer asks to save it.
    Gravado = 1;
    LimpaProposta(true);
}

bool TfPropostaSimples::GravaOperacao(int &numero)
{
    // Registered with the rates it is computed with, for its documents.
    const TaxasDocumento taxas = taxasDigitadas();
    // The number is reserved together with the rates; a number below 1 ends the save with a
    // message and nothing written.
    numero = ReservaOperacao(CodigoCedente, &taxas);
    if (numero < 1) {
        MessageDlg(QStringLiteral("Numero da Operacao não foi processado. Impossivel salvar operacao."), mtError,
                   mbOK);
        return false;
    }
    using I = InsercaoMovimento;
    // With the controls suspended, the grid does not follow the two walks over the list.
    ControlesSuspensos suspensos(CDS);
    const platform::Field *fDocumento = CDS.FieldByName(QStringLiteral("Cpf_cnpj"));
    const platform::Field *fTitulo = CDS.FieldByName(QStringLiteral("Titulo"));
    const platform::Field *fValor = CDS.FieldByName(QStringLiteral("Valor"));
    const platform::Field *fVencimento = CDS.FieldByName(QStringLiteral("Dt_Vencimento"));
    const platform::Field *fEntrada = CDS.FieldByName(QStringLiteral("Dt_Entrada"));
    const platform::Field *fTipo = CDS.FieldByName(QStringLiteral("Tipo"));
    const platform::Field *fFator = CDS.FieldByName(QStringLiteral("Fator"));
    const platform::Field *fDias = CDS.FieldByName(QStringLiteral("Dias"));
    const platform::Field *fLiquido = CDS.FieldByName(QStringLiteral("Liquido"));
    const platform::Field *fFloat = CDS.FieldByName(QStringLiteral("Float"));
    const platform::Field *fComp = CDS.FieldByName(QStringLiteral("Comp"));
    const platform::Field *fBanco = CDS.FieldByName(QStringLiteral("Banco"));
    const platform::Field *fAgencia = CDS.FieldByName(QStringLiteral("Agencia"));
    const platform::Field *fConta = CDS.FieldByName(QStringLiteral("Conta"));
    // The debtors of the whole list, read inside the save's transaction.
    QStringList documentos;
    // The first walk collects every title's document digits, so all debtors are read in one call;
    // the second walk writes the titles.
    for (CDS.First(); !CDS.Eof(); CDS.Next())
        documentos << SoNumeros(fDocumento->AsString()).left(18);
    const QHash<QString, int> devedores = DevedoresDosDocumentos(documentos);
    InsercaoMovimento insercao;
    for (CDS.First(); !CDS.Eof(); CDS.Next()) {
        const QString documento = fDocumento->AsString();
        const auto achado = devedores.constFind(SoNumeros(documento).left(18));
        // A title whose debtor is not found stops the save with an error naming the title, its
        // value, due date and document; being thrown inside the save's transaction, it reaches
        // SalvaPropostaEmTransacao.
        if (achado == devedores.constEnd()) {
            const QString titulo = fTitulo->AsString();
            throw platform::Error(
                QStringLiteral("Emitente não encontrado para o título %1 de %2 com vencimento em %3 "
                               "(CPF/CNPJ: %4).\nA proposta não foi salva.")
                    .arg(titulo.isEmpty() ? QStringLiteral("sem número") : titulo,
                         FormatFloat(QStringLiteral(",0.00"), fValor->AsFloat()),
                         DateToStr(fVencimento->AsDate()), documento));
        }
        // Each title is stored with its own kind.
        const bool cheque = fTipo->AsString() == QLatin1String("C");
        // The due date and the value each fill two columns of the movement, and the money values
        // are rounded to two decimals.
        const QVariant vencimento = I::Data(fVencimento->AsDate());
        const QVariant valor = I::Valor(round2(fValor->AsFloat()));
        insercao.grava({I::Inteiro(cheque ? 1 : 2),
                        I::Inteiro(numero),
                        I::Inteiro(*achado),
                        I::Inteiro(CodigoCedente),
                        I::Data(fEntrada->AsDate()),
                        I::Texto(fTitulo->AsString()),
                        vencimento,
                        vencimento,
                        valor,
                        valor,
                        I::Valor(round2(fFator->AsFloat())),
                        I::Inteiro(Arredonda(fDias->AsFloat())),
                        I::Valor(round2(fLiquido->AsFloat())),
                        I::Valor(round2(fFloat->AsFloat())),
                        // A missing clearing code is no number: stored as null.
                        fComp->IsNull() ? QVariant() : I::Valor(fComp->AsFloat()),
                        I::Texto(fBanco->AsString()),
                        I::Texto(fAgencia->AsString()),
                        I::Texto(fConta->AsString()),
                        I::Texto(cheque ? QStringLiteral("C") : QStringLiteral("D"))});
    }
    return true;
}

// ---------------------------------------------------------------------------
// Documents

TaxasDocumento TfPropostaSimples::taxasDigitadas() const
{
    // The rates and the "Por Título" choice as typed in the window now.
    return TaxasDaJanela(*this, CheckBox1);
}

TaxasDocumento TfPropostaSimples::TaxasImpressao(int aditivo) const
{
    // For printing, the rates stored with the operation come first, then the rates kept when this
    // window saved it, and only then the rates in the edits.
    if (const std::optional<TaxasDocumento> gravadas = TaxasDaOperacao(CedenteProposta, aditivo))
        return *gravadas;
    return m_taxasSalvas.value({CedenteProposta, aditivo}, taxasDigitadas());
}

void TfPropostaSimples::BitBtn6Click()
{
    // CedenteProposta, not CodigoCedente, is checked, so a proposal saved a moment ago can still
    // be printed.
    if (CedenteProposta == 0) {
        ShowMessage(QStringLiteral("Informe um cedente"));
        return;
    }
    // Nothing to print: said before the clerk picks an operation for nothing.
    if (!DocumentosProposta::AlgumDocumentoEscolhido()) {
        Informacao(DocumentosProposta::MensagemSemDocumentos());
        return;
    }
    int aditivo = 0;
    {
        TfrmConsultaAditivos consulta;
        // The search starts filtered on the assignor and, when one was just saved, on its
        // operation number.
        consulta.CedenteFiltro = IntToStr(CedenteProposta);
        // The assignor's name stays known after a save has emptied its label.
        consulta.NomeFiltro = NomeCedente;
        consulta.AditivoFiltro = NumeroAditivo != 0 ? IntToStr(NumeroAditivo) : QString();
        // A closed or cancelled search prints nothing.
        if (consulta.ShowModal() != mrOk)
            return;
        aditivo = consulta.AditivoEscolhido();
    }
    Documentos->Imprime(CedenteProposta, aditivo, TaxasImpressao(aditivo));
    // Printed once, the operation number is no longer offered as the default filter.
    NumeroAditivo = 0;
}

void TfPropostaSimples::BitBtn4Click()
{
    T_frmOperacaoRP relatorio;
    // The next operation number is only shown: nothing is reserved.
    relatorio.NoAditivo = ProximaOperacao(CodigoCedente);
    // The simulation carries the current rates and fees, as typed, and today as the entry date.
    relatorio.CodigoCedente = CodigoCedente;
    relatorio.DataEntrada = QDate::currentDate();
    const TaxasDocumento taxas = taxasDigitadas();
    relatorio.TaxaAdValorem = taxas.Taxas.AdValorem;
    relatorio.TaxaISS = taxas.Taxas.Iss;
    relatorio.TaxaIOF = taxas.Taxas.Iof;
    relatorio.TaxaIOFAdicional = taxas.Taxas.IofAdicional;
    relatorio.TarifaOperacao = taxas.Taxas.Operacao;
    relatorio.ValorServico = taxas.Taxas.Servico;
    relatorio.ServicoPorTitulo = taxas.PorTitulo;
    // The report runs its own query first; the rows it brings are then all deleted and replaced by
    // the unsaved list.
    relatorio.Executar();
    // The proposal is the unsaved list alone: stored titles the query may
    // bring (another station's operation under that number, or any
    // assignor's when none is chosen) are left out.
    while (!relatorio.CDS->IsEmpty()) {
        relatorio.CDS->First();
        relatorio.CDS->Delete();
    }
    {
        ControlesSuspensos suspensos(CDS);
        // LinhasSimulacao builds the rows from CDS and the assignor labels as they show now.
        AcrescentaLinhas(*relatorio.CDS, LinhasSimulacao(CDS, lbl_Cedente->text(), lbl_cnpj->text()));
    }
    relatorio.preview(this);
}

// ---------------------------------------------------------------------------
// Closing

void TfPropostaSimples::FormCloseQuery(bool &canClose)
{
    // The base class may refuse to close first, and then nothing is asked.
    platform::Form::FormCloseQuery(canClose);
    if (!canClose || CDS.IsEmpty())
        return;
    // Answering No reports the unsaved list, with the assignor's name only when one is chosen, and
    // lets the window close.
    if (MessageDlg(QStringLiteral("Deseja salvar proposta?"), mtConfirmation, mbYes | mbNo) != mrYes) {
        RelataPropostaNaoSalva(CDS, QStringLiteral("Valor"), CodigoCedente != 0 ? NomeCedente : QString());
        return;
    }
    // A failed or refused save leaves titles in the list, and then the window stays open.
    SalvarProposta();
    // The window stays while its titles are not saved.
    canClose = CDS.IsEmpty();
}

TfPropostaSimples *AbrePropostaSimples()
{
    // The window is fitted to the work area, which may narrow the grid so that it scrolls
    // sideways, and then centred.
    auto *janela = platform::OpenChildWindow<TfPropostaSimples>();
    CabeNaArea(janela, janela->DBGrid1);
    registers::Centraliza(janela);
    return janela;
}

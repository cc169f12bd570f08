/*
 * Collects the filters of the title reports and launches them in preview. The constructor builds
 * the controls and wires each signal through platform::Guard to a handler. The code edits look up
 * an assignor or debtor by a typed code or through a search window, which answers through
 * DefineCodigoCedente / DefineCodigoSacado into CodigoCedente / CodigoSacado. Printing first
 * validates the dates and codes, then fills either a titles report, whose class depends on a
 * setting, or the totals report, and previews it.
 */
#include "reports/consultas_titulos.h"

#include "controls/combo_edit.h"
#include "controls/date_edit.h"
#include "core/cedente.h"
#include "core/parametros.h"
#include "core/sacado.h"
#include "core/utils.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "platform/ui/mdi.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/widgets.h"
#include "registers/bus_ced.h"
#include "registers/bus_sac.h"
#include "registers/janela.h"
#include "reports/relatorio_titulos_r.h"
#include "reports/relatorio_titulos_r2.h"
#include "reports/relatorio_totalizacao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// What the date edits show when they hold no date.
const QString kDataVazia = QStringLiteral("  /  /    ");

// The assignor's or debtor's name beside its code: shown, never typed into.
QLineEdit *descricao(QWidget *parent, const char *name)
{
    // Starts filled with 30 asterisks until a name replaces it. The base colour is set to the
    // window colour, so the field reads as a label.
    auto *edit = platform::Named(new QLineEdit(QString(30, u'*'), parent), name);
    edit->setReadOnly(true);
    edit->setFrame(false);
    edit->setFocusPolicy(Qt::NoFocus);
    QPalette face = edit->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Window));
    edit->setPalette(face);
    return edit;
}

TComboEdit *codigo(QWidget *parent, const char *name)
{
    auto *edit = platform::Named(new TComboEdit(parent), name);
    // Both code edits share this look: a search button with two glyph images, at most 90 pixels
    // wide.
    edit->SetGlyph(TComboEdit::SearchGlyph());
    edit->SetNumGlyphs(2);
    edit->setMaximumWidth(90);
    return edit;
}

bool semData(const TDateEdit *edit)
{
    // Either a null date or the blank mask text counts as missing.
    return edit->Date().isNull() || edit->Text() == kDataVazia;
}

} // namespace

T_frmConsultasTitulos::T_frmConsultasTitulos(QWidget *parent) : platform::Form(parent)
{
    setObjectName(QStringLiteral("_frmConsultasTitulos"));
    setWindowTitle(QStringLiteral("Relatório de Títulos"));
    // Enter moves on to the next control and still reaches the control.
    setEnterKey(platform::EnterKey::NextControlPassedOn);
    CriaControles();
}

T_frmConsultasTitulos::~T_frmConsultasTitulos() = default;

void T_frmConsultasTitulos::CriaControles()
{
    auto *layout = new QVBoxLayout(this);

    // Index 0 ("Títulos") starts selected, which matches GroupBox1 starting enabled;
    // RadioGroup3Click keeps the two in step afterwards.
    RadioGroup3 = platform::Named(new TRadioGroup(QStringLiteral("Tipo de Relatório"),
                                          {QStringLiteral("Títulos"), QStringLiteral("Totalizacao")}, this),
                          "RadioGroup3");
    RadioGroup3->SetColumns(2);
    RadioGroup3->SetItemIndex(0);
    layout->addWidget(RadioGroup3);

    // ---- period and order
    GroupBox2 = platform::Named(new QGroupBox(QStringLiteral("Período de "), this), "GroupBox2");
    auto *periodo = new QHBoxLayout(GroupBox2);
    DateEdit1 = platform::Named(new TDateEdit(GroupBox2), "DateEdit1");
    DateEdit2 = platform::Named(new TDateEdit(GroupBox2), "DateEdit2");
    periodo->addWidget(DateEdit1);
    periodo->addWidget(platform::Named(new QLabel(QStringLiteral("á"), GroupBox2), "Label1"));
    periodo->addWidget(DateEdit2);
    periodo->addSpacing(16);
    periodo->addWidget(platform::Named(new QLabel(QStringLiteral("Ordenado por"), GroupBox2), "Label2"));
    cbxOrdem = platform::Named(new QComboBox(GroupBox2), "cbxOrdem");
    // The index goes to the report as Ordem: 0 for due date, 1 for our number.
    cbxOrdem->addItems({QStringLiteral("Vencimento"), QStringLiteral("Nosso Numero")});
    cbxOrdem->setCurrentIndex(0);
    periodo->addWidget(cbxOrdem);
    periodo->addStretch();
    layout->addWidget(GroupBox2);

    // ---- the filters of the title reports
    GroupBox1 = platform::Named(new QGroupBox(this), "GroupBox1");
    auto *filtros = new QGridLayout(GroupBox1);
    // The index goes to the report as Situacao: 0 for open, 1 for settled.
    RadioGroup1 = platform::Named(new TRadioGroup(QStringLiteral("Situação"),
                                          {QStringLiteral("Abertos"), QStringLiteral("Liquidados")}, GroupBox1),
                          "RadioGroup1");
    RadioGroup1->SetItemIndex(0);
    filtros->addWidget(RadioGroup1, 0, 0);
    CheckBox1 = platform::Named(new QCheckBox(QStringLiteral("Devolvidos"), GroupBox1), "CheckBox1");
    filtros->addWidget(CheckBox1, 0, 1, Qt::AlignTop);
    // The index (0 due date, 1 payment date, 2 entry date) becomes PesquisarPor unless Devolvidos
    // is checked.
    RadioGroup2 = platform::Named(new TRadioGroup(QStringLiteral("Pesquisar por"),
                                          {QStringLiteral("Data de Vencimento"), QStringLiteral("Data de Pagamento"),
                                           QStringLiteral("Data de Entrada")},
                                          GroupBox1),
                          "RadioGroup2");
    RadioGroup2->SetColumns(3);
    RadioGroup2->SetItemIndex(0);
    filtros->addWidget(RadioGroup2, 1, 0, 1, 3);

    filtros->addWidget(platform::Named(new QLabel(QStringLiteral("Cedente (opc)"), GroupBox1), "Label3"), 2, 0);
    auto *cedente = new QHBoxLayout;
    _EdtCedente = codigo(GroupBox1, "_EdtCedente");
    _EdtDescCedente = descricao(GroupBox1, "_EdtDescCedente");
    cedente->addWidget(_EdtCedente);
    cedente->addWidget(_EdtDescCedente, 1);
    filtros->addLayout(cedente, 2, 1, 1, 2);
    filtros->addWidget(platform::Named(new QLabel(QStringLiteral("Emitentes (opc)"), GroupBox1), "Label4"), 3, 0);
    auto *sacado = new QHBoxLayout;
    _EdtSacado = codigo(GroupBox1, "_EdtSacado");
    _EdtDescSacado = descricao(GroupBox1, "_EdtDescSacado");
    sacado->addWidget(_EdtSacado);
    sacado->addWidget(_EdtDescSacado, 1);
    filtros->addLayout(sacado, 3, 1, 1, 2);
    // Column 2 stretches, so the name fields take the spare width.
    filtros->setColumnStretch(2, 1);
    layout->addWidget(GroupBox1);

    // ---- buttons (speed buttons: they take no focus)
    auto *botoes = new QHBoxLayout;
    SpeedButton1 = platform::Named(new QPushButton(QStringLiteral("&Imprimir"), this), "SpeedButton1");
    SpeedButton2 = platform::Named(new QPushButton(QStringLiteral("&Sair"), this), "SpeedButton2");
    // With no focus and no auto-default, Enter moving through the controls never presses a button.
    for (QPushButton *b : {SpeedButton1, SpeedButton2}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
    }
    botoes->addStretch();
    botoes->addWidget(SpeedButton1);
    botoes->addWidget(SpeedButton2);
    layout->addLayout(botoes);

    connect(RadioGroup3, &TRadioGroup::itemIndexChanged, this, platform::Guard([this] { RadioGroup3Click(); }));
    connect(_EdtCedente, &TComboEdit::buttonClicked, this, platform::Guard([this] { _EdtCedenteButtonClick(); }));
    connect(_EdtCedente, &TComboEdit::changed, this, platform::Guard([this] { _EdtCedenteChange(); }));
    connect(_EdtSacado, &TComboEdit::buttonClicked, this, platform::Guard([this] { _EdtSacadoButtonClick(); }));
    connect(_EdtSacado, &TComboEdit::changed, this, platform::Guard([this] { _EdtSacadoChange(); }));
    connect(SpeedButton1, &QPushButton::clicked, this, platform::Guard([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QPushButton::clicked, this, platform::Guard([this] { SpeedButton2Click(); }));
}

void T_frmConsultasTitulos::RadioGroup3Click()
{
    // Only the filters change state; the period and the order stay enabled for both reports.
    GroupBox1->setEnabled(RadioGroup3->ItemIndex() == 0);
}

// ------------------------------------------------------------------ assignor and debtor

void T_frmConsultasTitulos::_EdtCedenteButtonClick()
{
    // Ignored while IsWaiting() is true. The code and name are cleared before the search, so the
    // lookup below reads only what the search itself set through DefineCodigoCedente.
    if (IsWaiting())
        return;
    CodigoCedente = 0;
    _EdtDescCedente->clear();
    registers::BuscaCedente(this, core::TagConsultaTitulos);
    // A search closed without a choice leaves code 0, which no assignor has.
    TCedente cedente;
    cedente.Codigo = CodigoCedente;
    cedente.BuscaCodigo();
    // If found, the edit shows the code and the name. If not found, including code 0, both are
    // cleared and the user is told.
    if (cedente.Encontrado) {
        _EdtCedente->setText(IntToStr(CodigoCedente));
        _EdtDescCedente->setText(cedente.Nome);
    } else {
        _EdtCedente->clear();
        _EdtDescCedente->clear();
        Informacao(QStringLiteral("Cedente não encontrado"));
    }
}

void T_frmConsultasTitulos::_EdtCedenteChange()
{
    // An empty edit clears the name and leaves CodigoCedente as it was.
    if (_EdtCedente->text().isEmpty()) {
        _EdtDescCedente->clear();
        return;
    }
    // Each change signal parses the text again and stores it in CodigoCedente, whether or not an
    // assignor has that code.
    CodigoCedente = StrToInt(_EdtCedente->text());
    TCedente cedente;
    cedente.Codigo = CodigoCedente;
    cedente.BuscaCodigo();
    if (cedente.Encontrado) {
        _EdtDescCedente->setText(cedente.Nome);
    } else {
        // The name of an assignor found before no longer belongs to the code.
        _EdtDescCedente->clear();
        Informacao(QStringLiteral("Cedente não encontrado"));
    }
}

void T_frmConsultasTitulos::_EdtSacadoButtonClick()
{
    // Same flow as the assignor's search, with the debtor search and CodigoSacado.
    if (IsWaiting())
        return;
    CodigoSacado = 0;
    _EdtDescSacado->clear();
    registers::BuscaSacado(this, core::TagConsultaTitulos);
    TSacado sacado;
    sacado.Codigo = CodigoSacado;
    sacado.BuscaCodigo();
    if (sacado.Encontrado) {
        _EdtSacado->setText(IntToStr(CodigoSacado));
        _EdtDescSacado->setText(sacado.Nome);
    } else {
        _EdtSacado->clear();
        _EdtDescSacado->clear();
        Informacao(QStringLiteral("Sacado não encontrado"));
    }
}

void T_frmConsultasTitulos::_EdtSacadoChange()
{
    // Same as the assignor's code edit: an empty edit clears the name, otherwise the code is
    // looked up.
    if (_EdtSacado->text().isEmpty()) {
        _EdtDescSacado->clear();
        return;
    }
    CodigoSacado = StrToInt(_EdtSacado->text());
    TSacado sacado;
    sacado.Codigo = CodigoSacado;
    sacado.BuscaCodigo();
    if (sacado.Encontrado) {
        _EdtDescSacado->setText(sacado.Nome);
    } else {
        _EdtDescSacado->clear();
        Informacao(QStringLiteral("Sacado não encontrado"));
    }
}

// ------------------------------------------------------------------ printing

void T_frmConsultasTitulos::SpeedButton1Click()
{
    if (!ValidarConsulta())
        return;
    // Index 0 prints the titles report; any other index prints the totals.
    if (RadioGroup3->ItemIndex() == 0)
        ImprimirTitulos();
    else
        ImprimirTotalizacao();
}

void T_frmConsultasTitulos::SpeedButton2Click()
{
    Close();
}

bool T_frmConsultasTitulos::ValidarConsulta()
{
    // Checks run in this order: first date, second date, assignor code, debtor code. Empty codes
    // pass, since both are optional.
    const auto falha = [](QWidget *control, const QString &mensagem) {
        Informacao(mensagem);
        control->setFocus(Qt::OtherFocusReason);
        return false;
    };
    if (semData(DateEdit1))
        return falha(DateEdit1, QStringLiteral("Data 1 não pode ser vazio."));
    if (semData(DateEdit2))
        return falha(DateEdit2, QStringLiteral("Data 2 não pode ser vazio."));
    // Codes are looked up again here, because an edit may hold a code that its change handler
    // could not find.
    if (!_EdtCedente->text().isEmpty()) {
        TCedente cedente;
        cedente.Codigo = StrToInt(_EdtCedente->text());
        cedente.BuscaCodigo();
        if (!cedente.Encontrado)
            return falha(_EdtCedente, QStringLiteral("Cedente não encontrado."));
    }
    if (!_EdtSacado->text().isEmpty()) {
        TSacado sacado;
        sacado.Codigo = StrToInt(_EdtSacado->text());
        sacado.BuscaCodigo();
        if (!sacado.Encontrado)
            return falha(_EdtSacado, QStringLiteral("Sacado não encontrado."));
    }
    // True only when both dates are present and every filled code exists.
    return true;
}

void T_frmConsultasTitulos::ImprimirTitulos()
{
    // The report object lives only for this call; unique_ptr frees it once preview returns.
    std::unique_ptr<TRelatorioTitulosBase> relatorio;
    if (LeParametro(parametros::TIP_ENT_TITULOS_Relatorios) == QLatin1String("P"))
        relatorio = std::make_unique<T_frmRelatorioTitulosR>();
    else
        relatorio = std::make_unique<T_frmRelatorioTitulosR2>();
    // An empty edit leaves the report's own default code.
    if (!_EdtCedente->text().isEmpty())
        relatorio->CodigoCedente = StrToInt(_EdtCedente->text());
    if (!_EdtSacado->text().isEmpty())
        relatorio->CodigoSacado = StrToInt(_EdtSacado->text());
    // The codes actually printed are kept in this window's fields.
    CodigoCedente = relatorio->CodigoCedente;
    CodigoSacado = relatorio->CodigoSacado;
    relatorio->Situacao = RadioGroup1->ItemIndex();
    relatorio->Devolvidos = CheckBox1->isChecked();
    relatorio->DataInicial = DateEdit1->Date();
    relatorio->DataFinal = DateEdit2->Date();
    relatorio->Ordem = cbxOrdem->currentIndex();
    // Returned titles are searched by their return date.
    relatorio->PesquisarPor = CheckBox1->isChecked() ? 3 : RadioGroup2->ItemIndex();
    // MontarSQL builds the query from the fields set above, so it must come after them.
    relatorio->MontarSQL();
    relatorio->preview(this);
}

void T_frmConsultasTitulos::ImprimirTotalizacao()
{
    T_frmRelatorioTotalizacao relatorio;
    relatorio.DataInicial = DateEdit1->Date();
    relatorio.DataFinal = DateEdit2->Date();
    relatorio.MontarSQL();
    relatorio.preview(this);
}

namespace reports {

T_frmConsultasTitulos *AbreConsultasTitulos()
{
    // Centred after opening, so it lands in the middle of the main window's area.
    T_frmConsultasTitulos *janela = platform::OpenChildWindow<T_frmConsultasTitulos>();
    registers::Centraliza(janela);
    return janela;
}

} // namespace reports

/*
 * Lets the user fill in a payment receipt and prints it through a banded A4 report. The
 * constructor builds the controls, then the report layout bound to the Recibo memory data set,
 * then the window's starting date values. The openers at the end preset payer, amount and signer
 * and show the window modally. Printing copies the window into Recibo, one row per copy, and
 * previews the report over it. The detail band's hook takes amount, payer and reference caption
 * from the current row, while the child band's hook reads place, date and signer straight from the
 * controls.
 */
#include "reports/recibo.h"

#include "controls/currency_edit.h"
#include "controls/ex_memory_data.h"
#include "core/parametros.h"
#include "core/utils.h"
#include "platform/report/report.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "platform/ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

using platform::BandType;
using platform::ReportBand;

namespace {

// ",0.00" groups thousands and keeps two decimals; the window's figure, the printed figure and the
// cents named in words all follow this one mask.
const QString kMascaraValor = QStringLiteral(",0.00");
// Title caption of the report, written again before every preview.
const QString kTituloRecibo = QStringLiteral("R E C I B O");

// The money-green background of the amount.
const QColor kVerdeDinheiro(192, 220, 192);

} // namespace

// ------------------------------------------------------------------ window

QString TfrmRecibo::CidadePadrao()
{
    // Default city for the place line, read from the stored parameters on each call.
    return LeParametro(parametros::Cidade);
}

// Default reference text, one entry per line; the memo receives them joined by newlines, and
// FillRecibo ends each line with CR LF for the report.
QStringList TfrmRecibo::ReferenciaPadrao()
{
    return {QStringLiteral("valor correspondente ao líquido da operação de Factoring realizada com a referida"),
            QStringLiteral("empresa, na forma do CONTRATO DE FORMENTO MERCANTIL que celebramos e do aditivo"),
            QStringLiteral("firmado, nesta data, pelo que damos à COMPRADORA, plena, rasa, geral e irrevogável"),
            QStringLiteral("quitação para todos os fins de direito.")};
}

// The order matters: CriaRelatorio binds the report to the Recibo data set that CriaControles
// creates, and FormCreate fills date controls that CriaControles creates.
TfrmRecibo::TfrmRecibo(QWidget *parent) : platform::Form(parent)
{
    setObjectName(QStringLiteral("frmRecibo"));
    setWindowTitle(QStringLiteral("Emissão de Recibos"));
    // Enter moves on to the next control; the memo keeps it for its lines.
    setEnterKey(platform::EnterKey::NextControl);

    CriaControles();
    CriaRelatorio();
    CriaCupom();
    FormCreate();
}

TfrmRecibo::~TfrmRecibo() = default;

void TfrmRecibo::CriaControles()
{
    auto *layout = new QVBoxLayout(this);
    Panel1 = platform::Named(new QFrame(this), "Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(Panel1);
    auto *grade = new QGridLayout(Panel1);
    grade->setHorizontalSpacing(6);
    grade->setVerticalSpacing(8);
    int linha = 0;

    // ---- the amount, top right
    auto *topo = new QHBoxLayout;
    topo->addStretch();
    topo->addWidget(platform::NewLabel(Panel1, QStringLiteral("R$"), "Label1"));
    // The amount as a number; leaving it refreshes Edit7 and Label12, and FillRecibo reads its
    // Value for each copy.
    edit2 = platform::Named(new TCurrencyEdit(Panel1), "edit2");
    // Positive amounts as is, negative ones with a leading minus.
    edit2->SetDisplayFormat(QStringLiteral(" ,0.00;- ,0.00"));
    edit2->setFixedWidth(160);
    QPalette verde = edit2->palette();
    verde.setColor(QPalette::Base, kVerdeDinheiro);
    edit2->setPalette(verde);
    topo->addWidget(edit2);
    grade->addLayout(topo, linha++, 0, 1, 2);

    // ---- payer
    edrPgto = platform::Named(new QLineEdit(QStringLiteral("Recebemos de:"), Panel1), "edrPgto");
    // A caption in an edit's frame: shown, never typed into.
    edrPgto->setReadOnly(true);
    edrPgto->setFocusPolicy(Qt::NoFocus);
    edrPgto->setFrame(false);
    // Gives the caption edit the button face colour so it reads as a label.
    QPalette face = edrPgto->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    edrPgto->setPalette(face);
    grade->addWidget(edrPgto, linha, 0);
    auto *pagador = new QHBoxLayout;
    Edit1 = platform::Named(new QLineEdit(Panel1), "Edit1");
    // Matches the 250 characters of the Favorecido field it is copied into.
    Edit1->setMaxLength(250);
    pagador->addWidget(Edit1, 1);
    pagador->addWidget(platform::NewLabel(Panel1, QStringLiteral(", a"), "Label2"));
    grade->addLayout(pagador, linha++, 1);

    // ---- the amount in figures and in words
    grade->addWidget(platform::NewLabel(Panel1, QStringLiteral("Importancia de"), "Label3"), linha, 0);
    // Echo of edit2 in figures, written only by Edit2Exit; disabled so it never takes focus or
    // input.
    Edit7 = platform::Named(new QLineEdit(Panel1), "Edit7");
    Edit7->setEnabled(false);
    Edit7->setAlignment(Qt::AlignRight);
    Edit7->setMaximumWidth(160);
    grade->addWidget(Edit7, linha++, 1, Qt::AlignLeft);
    // The amount in words; it says zero until Edit2Exit first rewrites it.
    Label12 = platform::NewLabel(Panel1, QStringLiteral("zero reais"), "Label12");
    Label12->setWordWrap(true);
    grade->addWidget(Label12, linha++, 1);

    // ---- reference
    Label6 = platform::NewLabel(Panel1, QStringLiteral("Referente ao"), "Label6");
    // Label6's text is copied to Ref03 and printed as the reference caption; PreparaRecibo clears
    // it, so receipts opened through it print an empty caption.
    grade->addWidget(Label6, linha++, 0, 1, 2);
    Memo1 = platform::Named(new QPlainTextEdit(Panel1), "Memo1");
    Memo1->setTabChangesFocus(true);
    // The reference wraps inside its box at any window width; what prints
    // are its own lines, not the wrapped ones.
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Memo1->setPlainText(ReferenciaPadrao().join(u'\n'));
    // Room for seven lines, more than the four of the default reference.
    Memo1->setMinimumHeight(Memo1->fontMetrics().lineSpacing() * 7);
    grade->addWidget(Memo1, linha++, 0, 1, 2);
    Label7 = platform::NewLabel(Panel1,
                    QStringLiteral("Razão pelo qual firmamos o presente Recibo em duas Vias de igual teor e forma."),
                    "Label7");
    grade->addWidget(Label7, linha++, 0, 1, 2);

    // ---- place and date
    auto *data = new QHBoxLayout;
    data->addStretch();
    // Starts with CidadePadrao; whatever it holds at print time goes into the place line.
    Edit4 = platform::Named(new QLineEdit(CidadePadrao(), Panel1), "Edit4");
    data->addWidget(Edit4);
    data->addWidget(platform::NewLabel(Panel1, QStringLiteral(","), "Label8"));
    Edit5 = platform::Named(new QLineEdit(Panel1), "Edit5");
    Edit5->setMaximumWidth(40);
    data->addWidget(Edit5);
    data->addWidget(platform::NewLabel(Panel1, QStringLiteral("de"), "Label9"));
    ComboBox1 = platform::Named(new QComboBox(Panel1), "ComboBox1");
    // The month is typed or chosen; its text prints as it stands.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems({QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"),
                         QStringLiteral("Abril"), QStringLiteral("Maio "), QStringLiteral("Junho"),
                         QStringLiteral("Julho"), QStringLiteral("Agosto"), QStringLiteral("Setembro"),
                         QStringLiteral("Outubro"), QStringLiteral("Novembro"), QStringLiteral("Dezembro")});
    data->addWidget(ComboBox1);
    data->addWidget(platform::NewLabel(Panel1, QStringLiteral("de"), "Label10"));
    // The placeholder year is replaced by FormCreate with the current year.
    Edit6 = platform::Named(new QLineEdit(QStringLiteral("2004"), Panel1), "Edit6");
    Edit6->setMaximumWidth(60);
    data->addWidget(Edit6);
    grade->addLayout(data, linha++, 0, 1, 2);

    // ---- signature
    Label11 = platform::NewLabel(Panel1, QString(50, u'_'), "Label11");
    Label11->setAlignment(Qt::AlignHCenter);
    grade->addWidget(Label11, linha++, 0, 1, 2, Qt::AlignHCenter);
    Edit10 = platform::Named(new QLineEdit(Panel1), "Edit10");
    Edit10->setAlignment(Qt::AlignHCenter);
    Edit10->setMinimumWidth(320);
    grade->addWidget(Edit10, linha++, 0, 1, 2, Qt::AlignHCenter);

    // Hidden and disabled; FormCreate only clears it.
    Edit11 = platform::Named(new QLineEdit(Panel1), "Edit11");
    Edit11->setEnabled(false);
    Edit11->setVisible(false);
    // Hidden and disabled but checked, so FillRecibo writes both copies as long as nothing
    // unchecks it.
    cb2Vias = platform::Named(new QCheckBox(QStringLiteral("Impressão 2 vias"), Panel1), "cb2Vias");
    cb2Vias->setChecked(true);
    cb2Vias->setEnabled(false);
    cb2Vias->setVisible(false);
    grade->setColumnStretch(1, 1);

    // ---- buttons
    auto *botoes = new QHBoxLayout;
    Botao_Imprimir = platform::NewButton(this, QStringLiteral("&Imprimir"), "Botao_Imprimir");
    btnCupom = platform::NewButton(this, QStringLiteral("&Cupom"), "btnCupom");
    // The coupon is not offered: its button stays hidden and disabled, so
    // neither a click nor Alt+C reaches it.
    btnCupom->setEnabled(false);
    btnCupom->setVisible(false);
    Botao_Fechar = platform::NewButton(this, QStringLiteral("&Fechar"), "Botao_Fechar");
    botoes->addStretch();
    botoes->addWidget(Botao_Imprimir);
    botoes->addWidget(btnCupom);
    botoes->addWidget(Botao_Fechar);
    layout->addLayout(botoes);

    // The chain runs through btnCupom, which tabbing skips because it is hidden and disabled.
    setTabOrder(edit2, Edit1);
    setTabOrder(Edit1, Memo1);
    setTabOrder(Memo1, Edit4);
    setTabOrder(Edit4, Edit5);
    setTabOrder(Edit5, ComboBox1);
    setTabOrder(ComboBox1, Edit6);
    setTabOrder(Edit6, Edit10);
    setTabOrder(Edit10, Botao_Imprimir);
    setTabOrder(Botao_Imprimir, btnCupom);
    setTabOrder(btnCupom, Botao_Fechar);

    // An editable combo box keeps Enter for itself: here it moves on too.
    for (const QKeyCombination enter : {QKeyCombination(Qt::Key_Return), QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter)})
        onKey(enter, [this] { focusNextPrevChild(true); }, ComboBox1);
    onExit(edit2, [this] { Edit2Exit(); });
    connect(Botao_Imprimir, &QPushButton::clicked, this, platform::Guard([this] { Botao_ImprimirClick(); }));
    connect(Botao_Fechar, &QPushButton::clicked, this, platform::Guard([this] { Botao_FecharClick(); }));

    // The data set every print copies the window into.
    Recibo = platform::Named(new TExMemoryData(this), "Recibo");
    // The fields FillRecibo fills; the bands read Valor, Favorecido, Ref01, Ref02 and Ref03 by
    // name, while Recibo is always set to 1 and read by none of the bands.
    Recibo->addField(QStringLiteral("Recibo"), platform::FieldType::Integer);
    Recibo->addField(QStringLiteral("Valor"), platform::FieldType::Float);
    Recibo->addField(QStringLiteral("Favorecido"), platform::FieldType::String, 250);
    Recibo->addField(QStringLiteral("Ref01"), platform::FieldType::Memo);
    Recibo->addField(QStringLiteral("Ref02"), platform::FieldType::String, 200);
    Recibo->addField(QStringLiteral("Ref03"), platform::FieldType::String, 200);

    resize(680, 480);
}

// The A4 layout, in millimetres inside 10 mm margins (190 mm of width). One
// copy is the detail band (title, amount, payer, amount in words,
// reference), its child band (closing sentence, place and date, signature,
// cut line) and a spacer; two copies fill about 240 mm of the page.
void TfrmRecibo::CriaRelatorio()
{
    using platform::ReportLabel;
    // Owned by the window and walked row by row over Recibo, so it prints one detail band, with
    // its child bands, per row.
    QuickRep1 = platform::Named(new platform::Report(this), "QuickRep1");
    QuickRep1->setReportTitle(QStringLiteral("Recibo"));
    QuickRep1->setMargins(QMarginsF(10, 10, 10, 10));
    QuickRep1->setFont(QFont(QStringLiteral("Arial"), 10));
    QuickRep1->setDataSet(Recibo);

    auto negritoItalico = [](ReportLabel *label) {
        label->setBold(true);
        label->setItalic(true);
        return label;
    };
    auto negrito = [](ReportLabel *label) {
        label->setBold(true);
        return label;
    };

    // Stretch lets the band grow when the reference memo below holds more lines than its place
    // allows.
    ReportBand *detalhe = QuickRep1->addBand(BandType::Detail, QStringLiteral("DetailBand1"), 46);
    detalhe->setStretch(true);
    qrRecibo = negrito(detalhe->addLabel(QStringLiteral("qrRecibo"), {0, 2, 190, 0}, kTituloRecibo, Qt::AlignHCenter));
    qrRecibo->setPointSize(16);
    auto *cifrao = negrito(detalhe->addLabel(QStringLiteral("QRLabel6"), {151, 3, 8, 0}, QStringLiteral("R$")));
    cifrao->setPointSize(12);
    // Empty until DetailBand1BeforePrint writes the row's figure.
    QRLabel7 = negritoItalico(detalhe->addLabel(QStringLiteral("QRLabel7"), {158, 3, 32, 0}, {}, Qt::AlignRight));
    QRLabel7->setPointSize(12);
    detalhe->addRule(QStringLiteral("QRShape3"), {0, 11, 190, 11});

    negrito(detalhe->addLabel(QStringLiteral("QRLabel1"), {0, 15, 0, 0}, QStringLiteral("Recebemos de ")));
    // The payer, set per row from Favorecido.
    QRLabel8 = negritoItalico(detalhe->addLabel(QStringLiteral("QRLabel8"), {26, 15, 164, 0}));
    negrito(detalhe->addLabel(QStringLiteral("QRLabel2"), {0, 21, 0, 0}, QStringLiteral("a importância de")));
    negrito(detalhe->addLabel(QStringLiteral("QRLabel3"), {30, 21, 7, 0}, QStringLiteral("R$")));
    // The amount in words may take two lines.
    QRLabel9 = negritoItalico(detalhe->addLabel(QStringLiteral("QRLabel9"), {37, 21, 153, 10}));
    QRLabel9->setWordWrap(true);

    QRLabel5 = negrito(detalhe->addLabel(QStringLiteral("QRLabel5"), {0, 33, 190, 0}, QStringLiteral("Referente ao")));
    // Prints Ref01 line by line as FillRecibo stored it.
    QRDBRichText1 = detalhe->addFieldMemo(QStringLiteral("QRDBRichText1"), {0, 39, 190, 0}, QStringLiteral("Ref01"));
    detalhe->setBeforePrint([this](ReportBand *band, bool &print) { DetailBand1BeforePrint(band, print); });

    // Prints after each detail band, so every copy gets its own closing sentence, date line and
    // signature.
    ReportBand *filho = detalhe->addChildBand(QStringLiteral("ChildBand1"), 50);
    QRLabel16 = negritoItalico(filho->addLabel(QStringLiteral("QRLabel16"), {0, 5, 190, 0}));
    QRLabel13 = negrito(filho->addLabel(QStringLiteral("QRLabel13"), {0, 14, 190, 0}, {}, Qt::AlignHCenter));
    filho->addRule(QStringLiteral("QRShape2"), {50, 33, 140, 33});
    QRLabel14 = negrito(
        filho->addLabel(QStringLiteral("QRLabel14"), {0, 34.5, 190, 0}, QStringLiteral("Empresa"), Qt::AlignHCenter));
    // Dotted line at the bottom of the copy, where the two copies are cut apart.
    QRShape1 = filho->addRule(QStringLiteral("QRShape1"), {0, 48, 190, 48}, platform::ReportRule::Style::Dotted);
    // The cut line is left out of the page-2 copies.
    QRShape1->setPrintCondition([](int pagina) { return pagina != 2; });
    filho->setBeforePrint([this](ReportBand *band, bool &print) { ChildBand1BeforePrint(band, print); });

    // A 6 mm spacer that separates the copies.
    detalhe->addChildBand(QStringLiteral("ChildBand2"), 6);
}

void TfrmRecibo::FormCreate()
{
    // Day, month name and year come from today; the opener and the user may change them before
    // printing.
    const QDate hoje = QDate::currentDate();
    Edit5->setText(FormatDateTime(QStringLiteral("dd"), hoje));
    Edit6->setText(FormatDateTime(QStringLiteral("yyyy"), hoje));
    Edit11->clear();
    // "mmmm" writes the full month name as edit text, which need not equal a list item.
    ComboBox1->setEditText(FormatDateTime(QStringLiteral("mmmm"), hoje));
}

void TfrmRecibo::FormShow()
{
    // The amount its opener set shows in figures and in words at once.
    Edit2Exit();
    // Focus starts on the amount, first in the tab chain.
    edit2->setFocus(Qt::OtherFocusReason);
}

void TfrmRecibo::Edit2Exit()
{
    // For example 1234.567 shows as 1,234.57 (separators as the format routine sets them), and the
    // words name 57 cents.
    const double valor = edit2->Value();
    Edit7->setText(FormatFloat(kMascaraValor, valor));
    Label12->setText(reports::ValorPorExtenso(valor));
}

void TfrmRecibo::FillRecibo()
{
    Recibo->Close();
    Recibo->Open();
    // The memo's lines, each ended by CR LF.
    QString referencia;
    // Example: "a\nb" becomes "a\r\nb\r\n"; an empty memo leaves the reference empty, and a
    // trailing newline adds one empty CR LF line.
    if (const QString texto = Memo1->toPlainText(); !texto.isEmpty()) {
        for (const QString &linha : texto.split(u'\n'))
            referencia += linha + QStringLiteral("\r\n");
    }
    // One row per copy: the first always, the second only while cb2Vias is checked.
    for (int via = 0; via < 2; ++via) {
        Recibo->Append();
        Recibo->FieldByName(QStringLiteral("Recibo"))->setAsInteger(1);
        Recibo->FieldByName(QStringLiteral("Favorecido"))->setAsString(Edit1->text());
        Recibo->FieldByName(QStringLiteral("Ref01"))->setAsString(referencia);
        Recibo->FieldByName(QStringLiteral("Ref02"))->setAsString(Label7->text());
        Recibo->FieldByName(QStringLiteral("Ref03"))->setAsString(Label6->text());
        // The amount is taken from edit2's value, not Edit7's text, so the report formats it again
        // with the same mask.
        Recibo->FieldByName(QStringLiteral("Valor"))->setAsFloat(edit2->Value());
        Recibo->Post();
        if (!cb2Vias->isChecked())
            break;
    }
}

void TfrmRecibo::Botao_ImprimirClick()
{
    FillRecibo();
    qrRecibo->setCaption(kTituloRecibo);
    // Rewinds to the first copy so the preview walks every row.
    Recibo->First();
    QuickRep1->preview(this);
}

void TfrmRecibo::Botao_FecharClick()
{
    Close();
}

QString TfrmRecibo::LinhaData() const
{
    // Built from the controls at print time, not from Recibo, so every copy shows the same line,
    // joined as "<city>, <day> de <month> de <year>".
    return Edit4->text() + QStringLiteral(", ") + Edit5->text() + QStringLiteral(" de ") + ComboBox1->currentText()
           + QStringLiteral(" de ") + Edit6->text();
}

void TfrmRecibo::DetailBand1BeforePrint(ReportBand *, bool &)
{
    // The row's stored amount, formatted and spelled out again exactly as the window does.
    const double valor = QuickRep1->value(QStringLiteral("Valor")).toDouble();
    const QString figura = FormatFloat(kMascaraValor, valor);
    const QString extenso = reports::ValorPorExtenso(valor);
    QRLabel7->setCaption(figura);
    QRLabel8->setCaption(QuickRep1->displayText(QStringLiteral("Favorecido")));
    // The figure in parentheses, then a space and the words; when the words come back empty only
    // the parentheses print.
    QRLabel9->setCaption(u'(' + figura + u')' + (extenso.isEmpty() ? QString() : u' ' + extenso));
    QRLabel5->setCaption(QuickRep1->displayText(QStringLiteral("Ref03")));
}

void TfrmRecibo::ChildBand1BeforePrint(ReportBand *, bool &)
{
    // Ref02 holds Label7's closing sentence.
    QRLabel16->setCaption(QuickRep1->displayText(QStringLiteral("Ref02")));
    QRLabel13->setCaption(LinhaData());
    // Signer from Edit10, the same for every copy.
    QRLabel14->setCaption(Edit10->text());
}

// ------------------------------------------------------------------ openers

namespace reports {

QString ValorPorExtenso(double valor)
{
    // The words name the cents the figure shows (",0.00" rounds the same way).
    return ValorExtenso(FloatToStr(round2(valor)));
}

// Presets a window before it is shown: payer, signer and amount, and empties the reference caption
// and memo so no default reference prints.
void PreparaRecibo(TfrmRecibo *recibo, const QString &pagador, double valor, const QString &assinante)
{
    recibo->Edit1->setText(pagador);
    recibo->Edit10->setText(assinante);
    // SetValue alone leaves Edit7 and Label12 stale until FormShow or leaving edit2 calls
    // Edit2Exit.
    recibo->edit2->SetValue(valor);
    recibo->Label6->clear();
    recibo->Memo1->clear();
}

void AbreRecibo(const QString &pagador, double valor, const QString &assinante)
{
    // The window is owned here and destroyed once ShowModal returns and the function ends.
    const auto recibo = std::make_unique<TfrmRecibo>();
    PreparaRecibo(recibo.get(), pagador, valor, assinante);
    recibo->ShowModal();
}

void AbreReciboMenu()
{
    // Opens from the menu with the company name as payer and a zero amount, for the user to fill
    // in.
    AbreRecibo(Nomeempresa(), 0);
}

} // namespace reports

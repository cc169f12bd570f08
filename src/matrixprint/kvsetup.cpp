/*
 * Builds the set-up dialog for a TKolvane report and moves its choices in both directions. Prepara
 * copies the report's custom model name, model, page range, copies and preview option into the
 * controls. Executa shows the dialog modally. OKClick writes the choices back to the report and to
 * the TKolvane statics, then closes with mrOk. The printer list comes from the shared matrixprint
 * system object. Picking a printer makes it the current one and may switch the model by keywords
 * in its name. The model combo's index is cast straight to TModelo.
 */
#include "matrixprint/kvsetup.h"

#include "matrixprint/kv_sistema.h"
#include "platform/text/format.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/radio_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>

TDFMsetup::TDFMsetup(TKolvane *kolvane) : m_kolvane(kolvane)
{
    setObjectName(QStringLiteral("DFMsetup"));
    if (kolvane) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, kolvane->CorForm);
        pal.setColor(QPalette::WindowText, kolvane->CorFonte);
        setPalette(pal);
        setAutoFillBackground(true);
    }
    auto *grade = new QGridLayout(this);
    Titulo = new QLabel(QStringLiteral("Configuração da Impressão"), this);
    Titulo->setObjectName(QStringLiteral("Label1"));
    QFont f = Titulo->font();
    f.setBold(true);
    Titulo->setFont(f);
    grade->addWidget(Titulo, 0, 0, 1, 5);

    IMPRESSORAS = new QComboBox(this);
    IMPRESSORAS->setObjectName(QStringLiteral("IMPRESSORAS"));
    auto *lImp = new QLabel(QStringLiteral("&Local da impressão:"), this);
    lImp->setBuddy(IMPRESSORAS);
    grade->addWidget(lImp, 1, 0, 1, 5);
    grade->addWidget(IMPRESSORAS, 2, 0, 1, 5);

    MODELOS = new QComboBox(this);
    MODELOS->setObjectName(QStringLiteral("MODELOS"));
    auto *lMod = new QLabel(QStringLiteral("&Modelo da impressora:"), this);
    lMod->setBuddy(MODELOS);
    grade->addWidget(lMod, 3, 0, 1, 5);
    grade->addWidget(MODELOS, 4, 0, 1, 5);

    SELPAG = new TRadioGroup(QStringLiteral("Intervalo de Páginas"),
                             {QStringLiteral("&Tudo"), QStringLiteral("&Paginas")}, this);
    SELPAG->setObjectName(QStringLiteral("SELPAG"));
    grade->addWidget(SELPAG, 5, 0, 2, 2);
    auto *lPag = new QLabel(QStringLiteral("de                até"), this);
    grade->addWidget(lPag, 5, 2, 1, 3, Qt::AlignBottom);
    // The validator passes only digits, and the edits take at most four, so the accepted entries
    // are 0 to 9999 plus an empty edit.
    const auto *digitos = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this);
    PAGINI = new QLineEdit(QStringLiteral("1"), this);
    PAGINI->setObjectName(QStringLiteral("PAGINI"));
    PAGFIM = new QLineEdit(QStringLiteral("9999"), this);
    PAGFIM->setObjectName(QStringLiteral("PAGFIM"));
    for (QLineEdit *e : {PAGINI, PAGFIM}) {
        e->setMaxLength(4);
        e->setValidator(digitos);
    }
    grade->addWidget(PAGINI, 6, 2);
    grade->addWidget(PAGFIM, 6, 3);
    // Room for four digits, so "de" and "até" stand over their edits.
    const int quatroDigitos = PAGINI->fontMetrics().horizontalAdvance(QStringLiteral("99999")) + 12;
    // The width is measured on five nines plus 12 pixels, one digit more than the four allowed, so
    // the widest entry fits without scrolling.
    PAGINI->setFixedWidth(quatroDigitos);
    PAGFIM->setFixedWidth(quatroDigitos);
    grade->setColumnStretch(4, 1);

    COPIAS = new QSpinBox(this);
    COPIAS->setObjectName(QStringLiteral("COPIAS"));
    COPIAS->setRange(1, 50);
    auto *lCop = new QLabel(QStringLiteral("&Quantidade de Cópias"), this);
    lCop->setBuddy(COPIAS);
    grade->addWidget(lCop, 7, 0, 1, 2);
    // The spin box is 20 pixels wider than the edits, which leaves room for its step buttons.
    COPIAS->setFixedWidth(quatroDigitos + 20);
    grade->addWidget(COPIAS, 7, 2, 1, 2, Qt::AlignLeft);

    PREVIEW = new QCheckBox(QStringLiteral("&Visualizar"), this);
    PREVIEW->setObjectName(QStringLiteral("PREVIEW"));
    grade->addWidget(PREVIEW, 8, 0, 1, 2);

    OK = new QPushButton(QStringLiteral("&OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    CANCELAR = new QPushButton(QStringLiteral("&Cancelar"), this);
    CANCELAR->setObjectName(QStringLiteral("CANCELAR"));
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(OK);
    botoes->addWidget(CANCELAR);
    grade->addLayout(botoes, 9, 0, 1, 5);
    setDefaultButton(OK);
    setCancelButton(CANCELAR);

    // The Windows printers, the current one chosen; the first model.
    auto &sistema = matrixprint::Sistema();
    IMPRESSORAS->addItems(sistema.Impressoras());
    // findText returns -1 when the current printer is not in the list. The combo then has no
    // selection, and FormShow passes an empty name to IMPRESSORASChange.
    IMPRESSORAS->setCurrentIndex(int(IMPRESSORAS->findText(sistema.ImpressoraAtual())));
    // Only the four fixed names are added here. Prepara later appends the custom name as a fifth
    // item, and OKClick's clamp to 0..4 still allows it.
    MODELOS->addItems(NomesModelos());
    MODELOS->setCurrentIndex(0);

    // The model is worked out again both when a printer is activated and when focus leaves the
    // combo.
    connect(IMPRESSORAS, &QComboBox::activated, this, [this] { IMPRESSORASChange(); });
    onExit(IMPRESSORAS, [this] { IMPRESSORASChange(); });
    connect(SELPAG, &TRadioGroup::itemIndexChanged, this, [this] { SELPAGClick(); });
    onExit(PAGINI, [this] { PAGINIExit(); });
    connect(OK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(CANCELAR, &QPushButton::clicked, this, [this] { CANCELARClick(); });
}

QStringList TDFMsetup::NomesModelos()
{
    return {QStringLiteral("Linha Epson 9 e 24 agulhas/Jato/Laser"), QStringLiteral("Rima / Emilia"),
            QStringLiteral("Linha HP Deskjet/Laser"), QStringLiteral("Gráfico - Compatível com Windows")};
}

void TDFMsetup::Prepara()
{
    if (!m_kolvane)
        return;
    TKolvane &kv = *m_kolvane;
    // The custom printer's name becomes the fifth item, index 4, so the cast on the next line can
    // select it when kv.Impressora holds that value.
    MODELOS->addItem(kv.ImpressoraPersonalizada.NomeImpressora);
    MODELOS->setCurrentIndex(int(kv.Impressora));
    const int primeira = TKolvane::PrimeiraPagina();
    const int ultima = TKolvane::UltimaPagina();
    // Any range other than 1..9999 counts as a chosen interval. For example, 1..9999 selects Tudo
    // with the edits disabled, while 3..9999 selects Paginas with both edits enabled.
    const bool intervalo = primeira != 1 || ultima != 9999;
    SELPAG->SetItemIndex(intervalo ? 1 : 0);
    PAGINI->setEnabled(intervalo);
    PAGFIM->setEnabled(intervalo);
    PAGINI->setText(QString::number(primeira));
    PAGFIM->setText(QString::number(ultima));
    PREVIEW->setChecked(kv.OpcoesPreview.Preview);
    COPIAS->setValue(TKolvane::Copias());
    setWindowTitle(kv.CaptionSetup);
    // While the preview shows, the report stays: the dialog closes only by OK.
    if (TKolvane::PreviewAtivo()) {
        CANCELAR->setVisible(false);
        // Hiding the title-bar buttons removes the close box as well, so the dialog has no way out
        // but OK.
        setSystemButtons(false);
    }
}

bool TDFMsetup::Executa()
{
    return ShowModal() == mrOk;
}

TModelo TDFMsetup::ModeloPeloNome(const QString &nome, TModelo atual)
{
    // The name is upper-cased once and tested against the keyword groups in order, and the first
    // group with a hit wins. A name holding words from two groups therefore gets the earlier
    // group's model.
    const QString n = nome.toUpper();
    auto tem = [&n](std::initializer_list<const char16_t *> palavras) {
        for (const char16_t *p : palavras) {
            if (n.contains(QString::fromUtf16(p)))
                return true;
        }
        return false;
    };
    if (tem({u"EPSON", u"GRAFIX", u"GENERIC", u"GENÉRICO", u"GENéRICO", u"GENERICO"}))
        return Epson;
    if (tem({u"RIMA", u"EMILIA"}))
        return Rima;
    if (tem({u"HP", u"DESKJET"}))
        return HP;
    if (tem({u"GRAFICO", u"GRÁFICO"}))
        return Grafico;
    if (tem({u"PERSONAL", u"ESPECIAL"}))
        return Personalizado;
    return atual;
}

void TDFMsetup::FormShow()
{
    // Applying the printer rule on show lets a keyword in the selected printer's name override the
    // model that Prepara chose. A name with no keyword keeps Prepara's model, because the current
    // index is the fallback.
    IMPRESSORASChange();
}

void TDFMsetup::IMPRESSORASChange()
{
    const QString nome = IMPRESSORAS->currentText();
    // An empty name, as when the current printer was not found in the list, leaves the system's
    // current printer unchanged.
    if (!nome.isEmpty())
        matrixprint::Sistema().DefineImpressoraAtual(nome);
    // With no model selected (index -1) the fallback is model 0.
    const int atual = MODELOS->currentIndex();
    MODELOS->setCurrentIndex(int(ModeloPeloNome(nome, TModelo(atual < 0 ? 0 : atual))));
}

void TDFMsetup::SELPAGClick()
{
    if (SELPAG->ItemIndex() == 0) {
        // Choosing Tudo resets the edits to the full range 1..9999. Choosing Paginas keeps
        // whatever the edits hold.
        PAGINI->setText(QStringLiteral("1"));
        PAGFIM->setText(QStringLiteral("9999"));
        PAGINI->setEnabled(false);
        PAGFIM->setEnabled(false);
    } else {
        PAGINI->setEnabled(true);
        PAGFIM->setEnabled(true);
    }
}

void TDFMsetup::PAGINIExit()
{
    // An empty start page or 0 becomes 1. The end page gets no such check.
    if (StrToIntDef(PAGINI->text(), 0) < 1)
        PAGINI->setText(QStringLiteral("1"));
}

void TDFMsetup::OKClick()
{
    QCoreApplication::processEvents();
    if (m_kolvane) {
        TKolvane &kv = *m_kolvane;
        // The communication port is set to the default each time OK is pressed, whatever it held
        // before.
        kv.PortaComunicacao = TKolvane::PortaPadrao();
        // The clamp turns -1 (no selection) into model 0 and keeps the custom fifth item, index 4,
        // valid.
        kv.Impressora = TModelo(std::clamp(MODELOS->currentIndex(), 0, 4));
        // In the interval case, 1 and 9999 are the defaults given to StrToIntDef for the start and
        // end edits.
        if (SELPAG->ItemIndex() == 0)
            TKolvane::DefineIntervalo(1, 9999, COPIAS->value());
        else
            TKolvane::DefineIntervalo(StrToIntDef(PAGINI->text(), 1), StrToIntDef(PAGFIM->text(), 9999),
                                      COPIAS->value());
        kv.OpcoesPreview.Preview = PREVIEW->isChecked();
        // Applies the chosen model again with the report's current line and lines-per-page sizes.
        kv.ConfiguraModelo(kv.Impressora, kv.TamanhoQteLinhas, kv.TamanhoQteLPP);
    }
    SetModalResult(mrOk);
}

void TDFMsetup::CANCELARClick()
{
    SetModalResult(mrCancel);
}

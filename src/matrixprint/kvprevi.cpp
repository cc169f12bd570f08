/*
 * The print-preview window draws the current page once into a QPicture with DesenhaPagina.
 * VisorPagina, inside a scroll area, repaints that picture scaled by the zoom. Mostrar rebuilds
 * the picture and the title whenever the page or the set-up changes; DefineZoom and redimensiona
 * only resize the view, without redrawing the page. The toolbar buttons, clicks on the page and
 * FormKeyDown all drive the same page counter (m_pagina, 1..m_total) and zoom value. The save and
 * open buttons hand file names to the TKolvane component.
 */
#include "matrixprint/kvprevi.h"

#include <QApplication>

#include "controls/ex_speed_button.h"
#include "platform/text/format.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/modal.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

// The paint box that shows the page picture.
class VisorPagina : public QWidget {
public:
    // The widget has no parent until the scroll area takes it; it forwards painting and clicks to
    // the preview, which must outlive it.
    explicit VisorPagina(TDFMPrevi *previa) : QWidget(nullptr), m_previa(previa)
    {
        setObjectName(QStringLiteral("VISOR"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        m_previa->pintaVisor(p);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // The point is in widget pixels at the current zoom, which VISORMouseDown rescales.
        m_previa->VISORMouseDown(event->button(), event->position().toPoint());
    }

private:
    TDFMPrevi *m_previa;
};

namespace {

int arredonda(double valor)
{
    return int(std::nearbyint(valor));
}

// The name with its extension replaced (or added).
QString trocaExtensao(const QString &nome, const QString &extensao)
{
    // Whichever separator comes last bounds the name, so a dot in a folder name is not taken for
    // an extension: "a.b/rel" becomes "a.b/rel.KVR" and "rel.txt" becomes "rel.KVR".
    const int barra = int(std::max(nome.lastIndexOf(u'/'), nome.lastIndexOf(u'\\')));
    const int ponto = int(nome.lastIndexOf(u'.'));
    if (ponto > barra)
        return nome.left(ponto) + extensao;
    return nome + extensao;
}

} // namespace

TDFMPrevi::TDFMPrevi(TKolvane *kolvane) : m_kolvane(kolvane)
{
    setObjectName(QStringLiteral("DFMPrevi"));
    setMinimumSize(540, 240);
    if (kolvane) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, kolvane->CorForm);
        pal.setColor(QPalette::WindowText, kolvane->CorFonte);
        setPalette(pal);
        setAutoFillBackground(true);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *barra = new QHBoxLayout;
    layout->addLayout(barra);
    // Every toolbar button is built the same way; its click calls the member function passed in.
    auto botao = [this, barra](const char *nome, const QString &dica, const QString &texto,
                               void (TDFMPrevi::*acao)()) {
        auto *b = new TExSpeedButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(dica);
        b->SetCaption(texto);
        // The button shortens a caption measured with its mnemonic "&" in
        // it; room for that character keeps "&Fechar" whole.
        if (texto.contains(u'&'))
            b->setMinimumWidth(b->sizeHint().width() + b->fontMetrics().horizontalAdvance(u'&'));
        barra->addWidget(b);
        connect(b, &QAbstractButton::clicked, this, [this, acao] { (this->*acao)(); });
        return b;
    };
    CEM = botao("CEM", QStringLiteral("Zoom 100%"), QStringLiteral("100%"), &TDFMPrevi::CEMClick);
    LARGURA = botao("LARGURA", QStringLiteral("Ajustar na Largura"), QStringLiteral("↔"), &TDFMPrevi::LARGURAClick);
    FULL = botao("FULL", QStringLiteral("Ver página inteira"), QStringLiteral("▣"), &TDFMPrevi::FULLClick);
    LZoom = new QLabel(QStringLiteral("Zoom:"), this);
    LZoom->setObjectName(QStringLiteral("LZoom"));
    barra->addWidget(LZoom);
    ZoomVisor = new QSpinBox(this);
    ZoomVisor->setObjectName(QStringLiteral("ZoomVisor"));
    ZoomVisor->setToolTip(QStringLiteral("Zomm "));
    ZoomVisor->setRange(20, 400);
    ZoomVisor->setSingleStep(5);
    ZoomVisor->setValue(100);
    barra->addWidget(ZoomVisor);
    // A value typed or stepped in the box updates m_zoom and resizes the view directly.
    connect(ZoomVisor, &QSpinBox::valueChanged, this, [this](int v) {
        m_zoom = v;
        redimensiona();
    });
    PRIMEIRA = botao("PRIMEIRA", QStringLiteral("Primeira página"), QStringLiteral("|<"), &TDFMPrevi::PRIMEIRAClick);
    ANTERIOR = botao("ANTERIOR", QStringLiteral("Página anterior"), QStringLiteral("<"), &TDFMPrevi::ANTERIORClick);
    DIRETO = botao("DIRETO", QStringLiteral("Acesso direto à Página "), QStringLiteral("#"), &TDFMPrevi::DIRETOClick);
    PROXIMA = botao("PROXIMA", QStringLiteral("Próxima página"), QStringLiteral(">"), &TDFMPrevi::PROXIMAClick);
    ULTIMA = botao("ULTIMA", QStringLiteral("Última página"), QStringLiteral(">|"), &TDFMPrevi::ULTIMAClick);
    SETUP = botao("SETUP", QStringLiteral("Configuração"), QStringLiteral("Configurar"), &TDFMPrevi::SETUPClick);
    IMPRIMIR = botao("IMPRIMIR", QStringLiteral("Imprimir"), QStringLiteral("Imprimir"), &TDFMPrevi::IMPRIMIRClick);
    SALVAR = botao("SALVAR", QStringLiteral("Salvar relatório"), QStringLiteral("Salvar"), &TDFMPrevi::SALVARClick);
    ABRIR = botao("ABRIR", QStringLiteral("Ler relatório gravado"), QStringLiteral("Abrir"), &TDFMPrevi::ABRIRClick);
    CANCELAR = botao("CANCELAR", QStringLiteral("Fechar visualização"), QStringLiteral("&Fechar"),
                     &TDFMPrevi::CANCELARClick);
    barra->addStretch();

    Scroller = new QScrollArea(this);
    Scroller->setObjectName(QStringLiteral("Scroller"));
    Scroller->setBackgroundRole(QPalette::Dark);
    Scroller->setFocusPolicy(Qt::NoFocus);
    VISOR = new VisorPagina(this);
    Scroller->setWidget(VISOR);
    layout->addWidget(Scroller, 1);

    const QString inicial = QDir::homePath();
    SaveDialog1 = new QFileDialog(this, QStringLiteral("Salvar relatório como..."), inicial);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setNameFilters({QStringLiteral("Relatório Kolvane (*.KVR)"),
                                 QStringLiteral("Arquivo para Impressão (*.PRN)"),
                                 QStringLiteral("Arquivo Texto (*.TXT)")});
    OpenDialog1 = new QFileDialog(this, QStringLiteral("Selecionar relatório..."), inicial);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setNameFilter(QStringLiteral("Relatório Kolvane (*.KVR)"));
    OpenDialog1->setDefaultSuffix(QStringLiteral("KVR"));

    if (kolvane) {
        const TPreviewOptions &o = kolvane->OpcoesPreview;
        m_preset = o.PreviewZoom;
        // Setup, print, save and open buttons take their state from the options. Inativo disables
        // a button but leaves it shown, Invisivel hides it, and any other state leaves it shown
        // and enabled.
        const std::pair<TExSpeedButton *, TStatBut> estados[] = {
            {SETUP, o.BotaoSetup}, {IMPRIMIR, o.BotaoImprimir}, {SALVAR, o.BotaoGravar}, {ABRIR, o.BotaoLer}};
        for (const auto &[b, estado] : estados) {
            b->setEnabled(estado != Inativo);
            b->setVisible(estado != Invisivel);
        }
        setWindowTitle(o.CaptionPreview);
    }
    // The whole screen, maximised.
    move(0, 0);
    m_total = TKolvane::TotalPaginas();
}

void TDFMPrevi::FormShow()
{
    if (QWidget *janela = frame(); janela && janela != this)
        janela->setWindowState(janela->windowState() | Qt::WindowMaximized);
    // Each showing starts again at page 1 with a fresh page count.
    m_pagina = 1;
    m_total = TKolvane::TotalPaginas();
    Mostrar();
    // The preset zoom decides the start. 0 fits the whole page and -1 the width. -2, anything
    // below it and anything above 400 give 100%. Any other value is set directly, and the spin box
    // clamps 1..19 up to 20.
    if (m_preset == 0)
        FULLClick();
    else if (m_preset == -1)
        LARGURAClick();
    else if (m_preset == -2 || m_preset < -2 || m_preset > 400)
        CEMClick();
    else
        DefineZoom(m_preset);
}

void TDFMPrevi::Mostrar()
{
    // Without a component the previous picture and title stay.
    if (!m_kolvane)
        return;
    const auto opcoes = matrixprint::OpcoesDesenho::ParaPreview(*m_kolvane);
    m_tamanho = opcoes.Tamanho();
    // A fresh picture records the page once; later paints only replay it. The painter must end,
    // here when the block closes, before the picture is used.
    m_metafile = QPicture();
    {
        QPainter p(&m_metafile);
        matrixprint::DesenhaPagina(p, opcoes, m_pagina);
    }
    redimensiona();
    const QString titulo = m_kolvane->OpcoesPreview.CaptionPreview + QStringLiteral(" - Página ")
                           + QString::number(m_pagina) + QLatin1Char('/') + QString::number(m_total);
    setWindowTitle(titulo);
    if (QWidget *janela = frame(); janela && janela != this)
        janela->setWindowTitle(titulo);
}

void TDFMPrevi::DefineZoom(int zoom)
{
    ZoomVisor->setValue(zoom);
    // The value is read back after the spin box clamps it, so m_zoom stays within 20..400.
    m_zoom = ZoomVisor->value();
    redimensiona();
}

void TDFMPrevi::redimensiona()
{
    // The view is the page scaled by the zoom plus 10 pixels for the offset pintaVisor draws at; a
    // 670 x 1086 page at 50% gives 345 x 553.
    VISOR->resize(arredonda(m_tamanho.width() * m_zoom / 100.0) + 10,
                  arredonda(m_tamanho.height() * m_zoom / 100.0) + 10);
    VISOR->update();
}

void TDFMPrevi::pintaVisor(QPainter &p)
{
    if (m_tamanho.isEmpty())
        return;
    const QRect alvo(QPoint(10, 10), QPoint(arredonda(m_tamanho.width() * m_zoom / 100.0),
                                            arredonda(m_tamanho.height() * m_zoom / 100.0)));
    // The painter is moved and scaled so the recorded page fills alvo; save and restore keep that
    // transform from reaching other painting.
    p.save();
    p.translate(alvo.topLeft());
    p.scale(double(alvo.width()) / m_tamanho.width(), double(alvo.height()) / m_tamanho.height());
    p.drawPicture(0, 0, m_metafile);
    p.restore();
}

void TDFMPrevi::CEMClick()
{
    DefineZoom(100);
}

void TDFMPrevi::LARGURAClick()
{
    // Fitting the width leaves 30 pixels for the scroll bar and the offset, so a 700-pixel
    // scroller and a 670-pixel page give 100%.
    if (m_tamanho.width() > 0)
        DefineZoom((Scroller->width() - 30) * 100 / m_tamanho.width());
}

void TDFMPrevi::FULLClick()
{
    if (m_tamanho.isEmpty())
        return;
    const QSize area = Scroller->viewport()->size();
    // The smaller of the two ratios lets the whole page fit the viewport, less the 10-pixel
    // offset; integer division rounds down.
    DefineZoom(std::min((area.width() - 10) * 100 / m_tamanho.width(), (area.height() - 10) * 100 / m_tamanho.height()));
}

void TDFMPrevi::PRIMEIRAClick()
{
    m_pagina = 1;
    Mostrar();
}

void TDFMPrevi::ANTERIORClick()
{
    if (m_pagina > 1) {
        --m_pagina;
        Mostrar();
    }
}

void TDFMPrevi::PROXIMAClick()
{
    // At the last page the click does nothing, and ANTERIORClick likewise stops at page 1.
    if (m_pagina < m_total) {
        ++m_pagina;
        Mostrar();
    }
}

void TDFMPrevi::ULTIMAClick()
{
    m_pagina = m_total;
    Mostrar();
}

void TDFMPrevi::DIRETOClick()
{
    const QString texto = InputBox(QStringLiteral("Acesso rápido"), QStringLiteral("Qual página deseja ver ?"),
                                   QString::number(m_pagina));
    int pagina = 0;
    // A non-number shows a message; a number outside 1..m_total is silently ignored.
    if (!TryStrToInt(texto.trimmed(), pagina)) {
        ShowMessage(QStringLiteral("Página inválida..."));
        return;
    }
    if (pagina >= 1 && pagina <= m_total) {
        m_pagina = pagina;
        Mostrar();
    }
}

void TDFMPrevi::SETUPClick()
{
    if (m_kolvane) {
        m_kolvane->Setup();
        // Redrawn because the set-up can change the size, colours and pitch.
        Mostrar();
    }
}

void TDFMPrevi::IMPRIMIRClick()
{
    if (m_kolvane)
        m_kolvane->Imprimir();
}

void TDFMPrevi::SALVARClick()
{
    if (!m_kolvane)
        return;
    // The report title is offered as the file name.
    SaveDialog1->selectFile(m_kolvane->TitulodoRelatorio);
    if (platform::ExecModal(SaveDialog1) != QDialog::Accepted)
        return;
    const QStringList escolhidos = SaveDialog1->selectedFiles();
    if (escolhidos.isEmpty())
        return;
    // The 1-based position of the chosen filter picks the format: 2 is PRN, 3 is TXT, and 1 or an
    // unmatched filter (indexOf -1 gives 0) is KVR. The extension is forced to match, whatever was
    // typed.
    const int filtro = int(SaveDialog1->nameFilters().indexOf(SaveDialog1->selectedNameFilter())) + 1;
    const QString nome = escolhidos.first();
    switch (filtro) {
    case 2: m_kolvane->SalvaPRN(trocaExtensao(nome, QStringLiteral(".PRN"))); break;
    case 3: m_kolvane->SalvaTXT(trocaExtensao(nome, QStringLiteral(".TXT"))); break;
    default: m_kolvane->SalvaKVR(trocaExtensao(nome, QStringLiteral(".KVR"))); break;
    }
}

void TDFMPrevi::ABRIRClick()
{
    if (!m_kolvane)
        return;
    if (platform::ExecModal(OpenDialog1) != QDialog::Accepted)
        return;
    const QStringList escolhidos = OpenDialog1->selectedFiles();
    if (escolhidos.isEmpty())
        return;
    // A loaded report replaces the pages, so the count is read again and the view returns to page
    // 1.
    m_kolvane->CarregaKVR(escolhidos.first());
    m_total = TKolvane::TotalPaginas();
    m_pagina = 1;
    Mostrar();
}

void TDFMPrevi::CANCELARClick()
{
    // A modal preview ends with mrCancel; otherwise the window just closes.
    if (IsModal())
        SetModalResult(mrCancel);
    else
        Close();
}

void TDFMPrevi::VISORMouseDown(Qt::MouseButton botao, const QPoint &ponto)
{
    const int antes = m_zoom;
    // Left click zooms in by 40 and right click out by 40, within the spin box range; other
    // buttons do nothing and keep the scroll position.
    if (botao == Qt::LeftButton)
        DefineZoom(std::min(ZoomVisor->maximum(), m_zoom + 40));
    else if (botao == Qt::RightButton)
        DefineZoom(std::max(ZoomVisor->minimum(), m_zoom - 40));
    else
        return;
    // The clicked point comes to the middle of the visible area.
    const double escala = double(m_zoom) / antes;
    const QSize area = Scroller->viewport()->size();
    const int x = arredonda(ponto.x() * escala) - area.width() / 2;
    const int y = arredonda(ponto.y() * escala) - area.height() / 2;
    Scroller->horizontalScrollBar()->setValue(std::max(0, x));
    Scroller->verticalScrollBar()->setValue(std::max(0, y));
}

void TDFMPrevi::aciona(TExSpeedButton *botao)
{
    // A shortcut acts like a real click, so a disabled or hidden button ignores it.
    if (botao->isEnabled() && !botao->isHidden())
        botao->click();
}

void TDFMPrevi::rola(int dx, int dy)
{
    // The scroll bars clamp, so scrolling past an edge simply stops there.
    Scroller->horizontalScrollBar()->setValue(Scroller->horizontalScrollBar()->value() + dx);
    Scroller->verticalScrollBar()->setValue(Scroller->verticalScrollBar()->value() + dy);
}

// Returns true when the key was handled and must not reach the focused widget; the arrows scroll
// 20 pixels, or 100 with Shift.
bool TDFMPrevi::FormKeyDown(QKeyEvent *event)
{
    const int passo = event->modifiers() & Qt::ShiftModifier ? 100 : 20;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (ctrl) {
        switch (event->key()) {
        case Qt::Key_S: aciona(SETUP); return true;
        case Qt::Key_P: aciona(IMPRIMIR); return true;
        case Qt::Key_G: aciona(SALVAR); return true;
        case Qt::Key_L: aciona(ABRIR); return true;
        case Qt::Key_N: aciona(DIRETO); return true;
        default: break;
        }
    }
    // The page keys turn and scroll the page wherever the focus is (also
    // in the zoom box, where the preview opens); the zoom box takes only
    // digits, Enter and the keys that correct what was typed.
    if (ZoomVisor->isAncestorOf(QApplication::focusWidget()) || ZoomVisor->hasFocus()) {
        const QString typed = event->text();
        const bool edita = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete
                           || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
                           || event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab || ctrl;
        const bool digito = typed.size() == 1 && typed.at(0).isDigit();
        const bool zoomTeclado = (event->modifiers() & Qt::KeypadModifier)
                                 && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus);
        // Other printable characters typed in the zoom box are swallowed; non-printing keys fall
        // through to the page keys below.
        if (!edita && !digito && !zoomTeclado && !typed.isEmpty() && typed.at(0).isPrint())
            return true; // dropped
    }
    switch (event->key()) {
    case Qt::Key_Left: rola(-passo, 0); return true;
    case Qt::Key_Right: rola(passo, 0); return true;
    case Qt::Key_Up: rola(0, -passo); return true;
    case Qt::Key_Down: rola(0, passo); return true;
    case Qt::Key_PageUp: aciona(ANTERIOR); return true;
    case Qt::Key_PageDown: aciona(PROXIMA); return true;
    case Qt::Key_Home: aciona(PRIMEIRA); return true;
    case Qt::Key_End: aciona(ULTIMA); return true;
    case Qt::Key_Escape: aciona(CANCELAR); return true;
    // Only the keypad + and - change the zoom, by 5, clamped by the spin box; the main-keyboard
    // keys go on to the focused widget.
    case Qt::Key_Plus:
        if (event->modifiers() & Qt::KeypadModifier) {
            DefineZoom(m_zoom + 5);
            return true;
        }
        break;
    case Qt::Key_Minus:
        if (event->modifiers() & Qt::KeypadModifier) {
            DefineZoom(m_zoom - 5);
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

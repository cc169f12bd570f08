/*
 * Shows a small progress window for a matrix report job and holds the cancel flag that the job
 * polls. The constructor disables every other top-level window that is visible and enabled, shows
 * itself and starts a half-second timer. The destructor re-enables only the windows that still
 * exist. The job calls Inicia to set the gauge range and clear the flag, calls Avanca once per
 * item, and reads the static Cancelado. The Cancel button sets the flag only after a yes answer.
 * Each timer tick steps a six-frame animation, cut from a strip that the window title selects, and
 * paints it beside the gauge.
 */
#include "matrixprint/kvprogr.h"

#include "controls/ex_speed_button.h"
#include "matrixprint/kolvane.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/modal.h"

#include <QApplication>
#include <QBitmap>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>

namespace {

// The flag is a function-local static, so it exists before any window and one flag is shared by
// every instance and by the static Cancelado and DefineCancelado. Only Inicia and
// DefineCancelado(false) clear it.
bool &cancelamento()
{
    static bool cancelado = false;
    return cancelado;
}

// A strip of six 35 x 34 frames on fuchsia (the transparent colour): a sheet
// of paper with a mark that walks along it, in the colour of the operation.
QPixmap criaFaixa(const QColor &cor, bool paraBaixo)
{
    QPixmap faixa(210, 34);
    faixa.fill(QColor(255, 0, 255));
    QPainter p(&faixa);
    for (int q = 0; q < 6; ++q) {
        const int x = q * 35;
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(x + 8, 3, 19, 27);
        p.setPen(Qt::gray);
        for (int l = 0; l < 5; ++l)
            p.drawLine(x + 11, 8 + l * 4, x + 24, 8 + l * 4);
        p.setPen(Qt::NoPen);
        p.setBrush(cor);
        // The mark moves 4 pixels per frame. Going down it sits at y 5, 9, 13, 17, 21, 25 for
        // frames 0 to 5. Going up it takes the same positions in reverse, so frame 0 starts at 25.
        const int y = paraBaixo ? 5 + q * 4 : 25 - q * 4;
        p.drawRect(x + 10, y, 15, 3);
    }
    return faixa;
}

} // namespace

TDFMProgr::TDFMProgr(TKolvane *owner, const QString &caption, const QString &nome)
{
    setObjectName(QStringLiteral("DFMProgr"));
    setWindowTitle(caption);
    setSystemButtons(false);
    setFixedSize(330, 110);
    if (owner) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, owner->CorForm);
        pal.setColor(QPalette::WindowText, owner->CorFonte);
        setPalette(pal);
        setAutoFillBackground(true);
    }
    NOMEREL = new QLabel(this);
    NOMEREL->setObjectName(QStringLiteral("NOMEREL"));
    NOMEREL->setGeometry(15, 10, 300, 18);
    // A long title or path is shortened in the middle, so that both its
    // start and the file name at its end stay readable; the whole name is in
    // the tip.
    NOMEREL->setText(NOMEREL->fontMetrics().elidedText(nome, Qt::ElideMiddle, NOMEREL->width()));
    if (NOMEREL->text() != nome)
        NOMEREL->setToolTip(nome);
    Progresso = new QProgressBar(this);
    Progresso->setObjectName(QStringLiteral("Progresso"));
    Progresso->setGeometry(15, 30, 300, 18);
    Progresso->setTextVisible(true);
    SpeedButton1 = new TExSpeedButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->SetCaption(QStringLiteral("&Cancelar"));
    SpeedButton1->setGeometry(215, 60, 100, 28);
    connect(SpeedButton1, &QAbstractButton::clicked, this, [this] { SpeedButton1Click(); });
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    // The other windows wait while the work goes on.
    const auto janelas = QApplication::topLevelWidgets();
    for (QWidget *w : janelas) {
        // Only windows that are visible and enabled at this moment are disabled and recorded. The
        // destructor therefore re-enables just these and leaves windows that were already disabled
        // as they were.
        if (w != this && w->isVisible() && w->isEnabled()) {
            w->setEnabled(false);
            m_desabilitadas << w;
        }
    }
    show();
    Timer1->start();
    platform::NotifyShown(this);
}

TDFMProgr::~TDFMProgr()
{
    Timer1->stop();
    // The list holds QPointers, so a window deleted while the progress shows reads as null here
    // and is skipped.
    for (const auto &w : std::as_const(m_desabilitadas)) {
        if (w)
            w->setEnabled(true);
    }
    hide();
}

void TDFMProgr::Inicia(int maximo)
{
    // A negative maximum becomes 0. With a range of 0..0 Qt draws a busy bar, and Avanca never
    // moves it.
    Progresso->setRange(0, std::max(0, maximo));
    Progresso->setValue(0);
    cancelamento() = false;
}

void TDFMProgr::Avanca()
{
    // The value stops at the maximum, so calls beyond the item count leave the bar full. repaint
    // paints at once, without waiting for the event loop.
    if (Progresso->value() < Progresso->maximum())
        Progresso->setValue(Progresso->value() + 1);
    repaint();
}

bool TDFMProgr::Cancelado()
{
    return cancelamento();
}

void TDFMProgr::DefineCancelado(bool cancelado)
{
    cancelamento() = cancelado;
}

void TDFMProgr::SpeedButton1Click()
{
    // A No answer leaves the flag as it was, so the operation goes on.
    if (MessageDlg(QStringLiteral("Deseja realmente Cancelar ?"), mtConfirmation, mbYes | mbNo) == mrYes)
        cancelamento() = true;
}

void TDFMProgr::FormShow()
{
    m_quadro = 5; // the first drawing shows frame 0
    desenhaQuadro();
}

void TDFMProgr::Timer1Timer()
{
    desenhaQuadro();
    update();
}

const QPixmap &TDFMProgr::faixa() const
{
    // Each strip is built once, on the first call, and kept for the rest of the process. The title
    // picks the strip, and any title other than the two matched gets the printing strip.
    static const QPixmap gravando = criaFaixa(QColor(0, 0, 160), true);
    static const QPixmap lendo = criaFaixa(QColor(0, 128, 0), false);
    static const QPixmap imprimindo = criaFaixa(QColor(160, 0, 0), true);
    const QString titulo = windowTitle();
    if (titulo == QLatin1String("Gravando"))
        return gravando;
    if (titulo == QLatin1String("Lendo"))
        return lendo;
    return imprimindo;
}

void TDFMProgr::desenhaQuadro()
{
    // The frame cycles 0 to 5, and any value of 5 or more wraps to 0: for example 4, then 5, then
    // 0.
    m_quadro = m_quadro >= 5 ? 0 : m_quadro + 1;
    QPixmap quadro = faixa().copy(m_quadro * 35, 0, 35, 34);
    // The fuchsia background becomes transparent, so the frame is shown on the window colour from
    // the palette, which is the owner's colour when an owner was given.
    quadro.setMask(quadro.createMaskFromColor(QColor(255, 0, 255)));
    QPixmap imagem(35, 34);
    imagem.fill(palette().color(QPalette::Window));
    QPainter p(&imagem);
    p.drawPixmap(0, 0, quadro);
    // The frame is replaced on every tick and is drawn by paintEvent at 15,54, below the gauge's
    // left end.
    m_imagem = imagem;
}

void TDFMProgr::paintEvent(QPaintEvent *event)
{
    Form::paintEvent(event);
    QPainter p(this);
    // The image is null until FormShow or the first timer tick has drawn a frame.
    if (!m_imagem.isNull())
        p.drawPixmap(QRect(15, 54, 35, 34), m_imagem);
}

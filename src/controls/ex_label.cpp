/*
 * Paints a caption with an optional offset shadow, side margins, a vertical layout and a focus
 * frame, and in auto-size mode resizes the label to the measured text. DrawShadowText both paints
 * and measures. DoDrawText picks the colours and the disabled look and passes a painter to paint
 * or none to measure. TextSize and AdjustBounds use the measuring path and paintEvent the painting
 * one. An accelerator in the caption becomes a shortcut that focuses the focus control, and
 * application focus changes decide whether the frame shows. A left press and release inside emits
 * clicked(), and mouseLeave is held back while that press lasts.
 */
#include "controls/ex_label.h"

#include "platform/ui/mask_edit.h"

#include <QApplication>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionFocusRect>

// Gives the displacement of the shadow copy for a corner; for example spLeftBottom with size 3
// gives (-3, 3). A position outside the four cases gives no offset.
QPoint ShadowOffset(TShadowPosition position, int size)
{
    switch (position) {
    case spLeftTop:
        return QPoint(-size, -size);
    case spLeftBottom:
        return QPoint(-size, size);
    case spRightBottom:
        return QPoint(size, size);
    case spRightTop:
        return QPoint(size, -size);
    }
    return QPoint();
}

// Drawing the shadow first and the text over it keeps the text on top. In both modes the height
// grows by the shadow size and rect comes back as the union of the text and shadow rectangles, so
// the caller sees the whole area used.
int DrawShadowText(QPainter *painter, const QFontMetrics &metrics, const QString &text, QRect &rect, int flags,
                   int size, const QColor &shadowColour, TShadowPosition position)
{
    QRect textRect = rect;
    QRect shadowRect = rect.translated(ShadowOffset(position, size));
    int height;
    if (painter) {
        const QPen pen = painter->pen();
        painter->setPen(shadowColour);
        QRect drawn;
        painter->drawText(shadowRect, flags, text, &drawn);
        height = drawn.height();
        painter->setPen(pen);
        painter->drawText(textRect, flags, text);
    } else {
        // Measuring: both rectangles become the text's bounding rectangle,
        // anchored at their top-left corners.
        const QRect bound = metrics.boundingRect(QRect(0, 0, std::max(1, rect.width()), 1 << 20),
                                                 (flags & ~Qt::AlignVertical_Mask & ~Qt::AlignHorizontal_Mask)
                                                     | Qt::AlignLeft | Qt::AlignTop,
                                                 text);
        height = bound.height();
        // Example: measured text 40x15 at (0,0) with spRightBottom size 2 unites (0,0,40,15) and
        // (2,2,40,15), so rect becomes 42x17 and the returned height is 15+2 = 17.
        textRect = QRect(rect.topLeft(), bound.size());
        shadowRect = textRect.translated(ShadowOffset(position, size));
    }
    if (size > 0)
        height += size;
    rect = textRect.united(shadowRect);
    return height;
}

TExLabel::TExLabel(QWidget *parent)
    : QWidget(parent)
{
    init();
}

TExLabel::TExLabel(const QString &caption, QWidget *parent)
    : QWidget(parent)
    , m_caption(caption)
{
    init();
}

void TExLabel::init()
{
    // The default size holds until AdjustBounds resizes an auto-sized label.
    resize(65, 17);
    setAttribute(Qt::WA_Hover);
    // Following the application's focus lets the frame track the focus control without that
    // control knowing about the label.
    connect(qApp, &QApplication::focusChanged, this, &TExLabel::focusChanged);
    updateShortcut();
    AdjustBounds();
}

void TExLabel::SetCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    updateShortcut();
    AdjustBounds();
    update();
}

void TExLabel::SetAlignment(Qt::Alignment alignment)
{
    // Only the horizontal part is kept; the vertical placement comes from the layout, applied in
    // paintEvent.
    alignment &= Qt::AlignHorizontal_Mask;
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    update();
}

void TExLabel::SetLayout(TTextLayout layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    update();
}

void TExLabel::SetAutoSize(bool value)
{
    if (value == m_autoSize)
        return;
    m_autoSize = value;
    AdjustBounds();
}

void TExLabel::SetWordWrap(bool value)
{
    if (value == m_wordWrap)
        return;
    m_wordWrap = value;
    AdjustBounds();
    update();
}

void TExLabel::SetTransparent(bool value)
{
    if (value == m_transparent)
        return;
    m_transparent = value;
    update();
}

QColor TExLabel::ShadowColor() const
{
    // An invalid colour means the palette's Light role is used, so the shadow follows palette
    // changes.
    return m_shadowColor.isValid() ? m_shadowColor : palette().color(QPalette::Light);
}

void TExLabel::SetShadowColor(const QColor &colour)
{
    m_shadowColor = colour;
    update();
}

void TExLabel::SetShadowSize(int size)
{
    // Out-of-range sizes are clamped, not rejected: 300 becomes 255 and -1 becomes 0.
    size = std::clamp(size, 0, 255);
    if (size == m_shadowSize)
        return;
    m_shadowSize = size;
    AdjustBounds();
    update();
}

void TExLabel::SetShadowPos(TShadowPosition position)
{
    if (position == m_shadowPos)
        return;
    m_shadowPos = position;
    update();
}

void TExLabel::SetShowAccelChar(bool value)
{
    if (value == m_showAccelChar)
        return;
    m_showAccelChar = value;
    updateShortcut();
    AdjustBounds();
    update();
}

void TExLabel::SetFocusControl(QWidget *control)
{
    m_focusControl = control;
    // Seeded from the control's current focus, because focusChanged reports only later changes.
    m_focused = control && control->hasFocus();
    updateShortcut();
    if (m_showFocus)
        update();
}

void TExLabel::SetShowFocus(bool value)
{
    m_showFocus = value;
    update();
}

void TExLabel::updateShortcut()
{
    // The old shortcut is always deleted first, so a new caption or a disabled accelerator never
    // leaves a stale key behind.
    delete m_shortcut;
    m_shortcut = nullptr;
    if (!m_showAccelChar)
        return;
    const QKeySequence key = QKeySequence::mnemonic(m_caption);
    if (key.isEmpty())
        return;
    m_shortcut = new QShortcut(key, this);
    connect(m_shortcut, &QShortcut::activated, this, [this] {
        // Without a focus control, or while it is disabled or hidden, the shortcut does nothing.
        if (m_focusControl && m_focusControl->isEnabled() && m_focusControl->isVisible())
            m_focusControl->setFocus(Qt::ShortcutFocusReason);
    });
}

void TExLabel::focusChanged(QWidget *, QWidget *now)
{
    // Only focus on the control itself counts; focus on a child of it does not show the frame.
    const bool focused = m_focusControl && now == m_focusControl;
    if (focused == m_focused)
        return;
    m_focused = focused;
    if (m_showFocus)
        update();
}

QColor TExLabel::DefaultFontColor() const
{
    return palette().color(QPalette::Active, foregroundRole());
}

Qt::Alignment TExLabel::effectiveAlignment() const
{
    Qt::Alignment a = m_alignment;
    // In right-to-left layouts left and right swap; centred text is unchanged.
    if (layoutDirection() == Qt::RightToLeft) {
        if (a & Qt::AlignLeft)
            a = Qt::AlignRight;
        else if (a & Qt::AlignRight)
            a = Qt::AlignLeft;
    }
    return a;
}

int TExLabel::textFlags() const
{
    // The text is always top-aligned here; paintEvent shifts the rectangle for the centre and
    // bottom layouts.
    int flags = Qt::TextExpandTabs | Qt::AlignTop | int(effectiveAlignment());
    if (m_wordWrap)
        flags |= Qt::TextWordWrap;
    else
        flags |= Qt::TextSingleLine;
    if (m_showAccelChar)
        flags |= Qt::TextShowMnemonic;
    return flags;
}

void TExLabel::DoDrawText(QPainter *painter, QRect &rect, int flags) const
{
    QString text = LabelText();
    // Measured, an empty caption still takes one line.
    if (!painter && (text.isEmpty() || (m_showAccelChar && text == QLatin1String("&"))))
        text += QLatin1Char(' ');

    QColor fontColour = DefaultFontColor();
    QColor shadowColour = ShadowColor();
    TShadowPosition position = m_shadowPos;
    int size = m_shadowSize;
    // A disabled label uses the disabled text colour with a Light shadow, whatever shadow colour
    // is set.
    if (!isEnabled()) {
        fontColour = palette().color(QPalette::Disabled, QPalette::WindowText);
        shadowColour = palette().color(QPalette::Light);
        if (size == 0) {
            // The engraved look.
            position = spRightBottom;
            size = 1;
        }
    }
    if (painter) {
        painter->setFont(font());
        painter->setPen(fontColour);
    }
    if (painter)
        DrawShadowText(painter, fontMetrics(), text, rect, flags, size, shadowColour, position);
    else // measured: the totals and other numbers are measured without shaping when that measures alike
        DrawShadowText(nullptr, QFontMetrics(platform::FontToMeasureDigits(font(), text)), text, rect, flags, size,
                       shadowColour, position);
}

QSize TExLabel::TextSize() const
{
    // One pixel is kept free on each side inside the margins, matching paintEvent.
    QRect r = rect().adjusted(m_leftMargin, 0, -m_rightMargin, 0).adjusted(1, 0, -1, 0);
    // When not wrapping, the width is made huge so the text measures as one unclipped line.
    if (!m_wordWrap)
        r.setWidth(1 << 20);
    const int flags = textFlags() & ~Qt::AlignHorizontal_Mask;
    DoDrawText(nullptr, r, flags | Qt::AlignLeft);
    // The 2 pixels and both margins are added back; for example margins 2 and 3 and a text width
    // of 50 give a width of 57.
    return QSize(r.width() + 2 + m_leftMargin + m_rightMargin, r.height());
}

void TExLabel::AdjustBounds()
{
    if (!m_autoSize)
        return;
    const QSize size = TextSize();
    const QRect old = geometry();
    int x = old.x();
    // A right-aligned label keeps its right edge: old x 100 and width 80 with a new width of 50
    // move x to 130.
    if (effectiveAlignment() & Qt::AlignRight)
        x = old.x() + old.width() - size.width();
    setGeometry(x, old.y(), size.width(), size.height());
    updateGeometry();
}

QSize TExLabel::sizeHint() const
{
    // A label that is not auto-sized reports its current size, so layouts leave it as it is.
    return m_autoSize ? TextSize() : size();
}

QSize TExLabel::minimumSizeHint() const
{
    return m_autoSize ? TextSize() : QSize(0, 0);
}

void TExLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Dropping the press state means a release after the label was disabled emits no click.
    if (!isEnabled())
        m_dragging = false;
    if (!m_transparent)
        painter.fillRect(rect(), palette().color(backgroundRole()));
    const QRect client = rect().adjusted(m_leftMargin, 0, -m_rightMargin, 0);
    QRect r = client.adjusted(1, 0, -1, 0);
    const int flags = textFlags();
    // For the centre and bottom layouts the text is measured first and the rectangle moved down.
    // With a height of 40 and a measured bottom of 15, room is 24, so it shifts by 12 (centre) or
    // 24 (bottom).
    if (m_layout != tlTop) {
        QRect measured = r;
        DoDrawText(nullptr, measured, flags);
        r.setLeft(client.left());
        r.setRight(client.right());
        const int room = height() - measured.bottom() - 1;
        r.translate(0, m_layout == tlCenter ? room / 2 : room);
    }
    DoDrawText(&painter, r, flags);
    // The frame surrounds the painted text rectangle widened by one pixel on each side, and
    // appears only while the focus control has the focus.
    if (m_showFocus && m_focused && m_focusControl) {
        QStyleOptionFocusRect opt;
        opt.initFrom(this);
        opt.rect = r.adjusted(-1, 0, 1, 0);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &painter, this);
    }
}

void TExLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && isEnabled())
        m_dragging = true;
    QWidget::mousePressEvent(event);
}

void TExLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // A click needs a left press that began on this enabled label and a release inside it.
    if (event->button() != Qt::LeftButton || !m_dragging)
        return;
    m_dragging = false;
    const bool inside = rect().contains(event->position().toPoint());
    if (inside)
        emit clicked();
    // A leave held back while the button was down.
    if (!inside && m_mouseInside) {
        m_mouseInside = false;
        emit mouseLeave();
    }
}

void TExLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

void TExLabel::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // Entering is ignored while disabled, when already inside, or when no window of the
    // application is active.
    if (!isEnabled() || m_mouseInside || !QApplication::activeWindow())
        return;
    m_mouseInside = true;
    emit mouseEnter();
}

void TExLabel::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // While a press is in progress the leave is deferred; mouseReleaseEvent emits it if the
    // release ends outside.
    if (!m_mouseInside || m_dragging)
        return;
    m_mouseInside = false;
    emit mouseLeave();
}

void TExLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    // Only a font change alters the measured size; enabled, palette and direction changes just
    // repaint, because colours and alignment are read at paint time.
    case QEvent::FontChange:
        AdjustBounds();
        update();
        break;
    case QEvent::EnabledChange:
    case QEvent::PaletteChange:
        update();
        break;
    case QEvent::LayoutDirectionChange:
        update();
        break;
    default:
        break;
    }
}

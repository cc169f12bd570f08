/*
 * Draws and runs a tool button that shows a multi-state glyph strip and a caption. It can act as a
 * grouped toggle, repeat its click while held, pop up a menu, and end its dialog with a result.
 * TExButtonGlyph slices the strip per state and caches each pixmap until the glyph, the glyph
 * count or the palette changes. paintEvent draws the style frame, and PaintGlyph then places
 * glyph, caption and drop-down mark through LayoutButtonContent. Group state lives in m_down, and
 * updateExclusive keeps it exclusive among direct siblings that share a group index.
 */
#include "controls/ex_speed_button.h"

#include "platform/ui/str_utils.h"

#include "controls/ctl_draw.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTimer>

// ---------------------------------------------------------------- glyph

void TExButtonGlyph::SetGlyph(const QPixmap &glyph)
{
    // Invalidate runs first, so every cached state image is rebuilt from the new source.
    m_glyph = glyph;
    Invalidate();
    // An empty glyph clears the source image and the key colour but leaves m_numGlyphs as it was.
    if (glyph.isNull()) {
        m_source = QImage();
        m_transparentColor = QColor();
        return;
    }
    const QImage image = glyph.toImage();
    if (image.hasAlphaChannel()) {
        m_transparentColor = QColor();
        m_source = image.convertToFormat(QImage::Format_ARGB32);
    } else {
        // A bitmap without alpha marks its background with the colour of its
        // bottom-left pixel.
        m_transparentColor = QColor(image.pixel(0, image.height() - 1));
        m_source = ctl::ApplyTransparentColor(image, m_transparentColor);
    }
    // A strip whose width is a whole multiple of its height sets the glyph count. 64x16 gives 4
    // states, while 112x16 gives 7, which is above 5 and falls back to 1. Other widths keep the
    // previous count.
    if (glyph.height() > 0 && glyph.width() % glyph.height() == 0) {
        const int count = glyph.width() / glyph.height();
        m_numGlyphs = count > 5 ? 1 : count;
    }
}

void TExButtonGlyph::SetNumGlyphs(int value)
{
    // Counts are clamped to 1..5, so 0 becomes 1 and 9 becomes 5. An unchanged count keeps the
    // cache.
    value = std::clamp(value, 1, 5);
    if (value == m_numGlyphs)
        return;
    m_numGlyphs = value;
    Invalidate();
}

QSize TExButtonGlyph::ImageSize() const
{
    if (m_glyph.isNull())
        return QSize(0, 0);
    // Each state is one slice of the strip: a 64x16 strip with 4 glyphs gives 16x16.
    return QSize(m_glyph.width() / m_numGlyphs, m_glyph.height());
}

void TExButtonGlyph::Invalidate()
{
    for (auto &image : m_images)
        image.reset();
}

QPixmap TExButtonGlyph::Image(TButtonState state) const
{
    if (m_glyph.isNull())
        return QPixmap();
    // The reference lets the assignment below fill the cache slot, so each state is built only
    // once until Invalidate.
    std::optional<QPixmap> &cached = m_images[state];
    if (cached)
        return *cached;
    const QSize size = ImageSize();
    const int index = int(state);
    QImage image;
    // A state whose index lies inside the strip uses its own slice. Any higher state is derived
    // from the first slice: disabled and inactive images are generated, and every other state
    // reuses the first slice as it is.
    if (index < m_numGlyphs) {
        image = m_source.copy(index * size.width(), 0, size.width(), size.height());
    } else {
        const QImage up = m_source.copy(0, 0, size.width(), size.height());
        switch (state) {
        case bsDisabled:
            image = ctl::MakeDisabledGlyphDefault(up);
            break;
        case bsInactive:
            // The inactive glyph is grayed against the application palette's button colour, not
            // the widget's.
            image = ctl::MakeGrayGlyph(up, QApplication::palette().color(QPalette::Button));
            break;
        default:
            image = up;
            break;
        }
    }
    cached = QPixmap::fromImage(image);
    return *cached;
}

// ---------------------------------------------------------------- layout

TButtonContentLayout LayoutButtonContent(const QRect &client, const QSize &glyphSize, const QString &caption,
                                         const QFontMetrics &metrics, TButtonLayout layout, int margin,
                                         int spacing, bool wordWrap, bool showMark, Qt::Alignment alignment)
{
    TButtonContentLayout result;
    // Positions are worked out in client-local x/y pairs, and the client's top-left is added only
    // at the end.
    const QPoint C(client.width(), client.height());
    QPoint G(glyphSize.width(), glyphSize.height());
    const bool vertical = layout == blGlyphTop || layout == blGlyphBottom;
    // A value of -1 asks for automatic margin or spacing; only while the caption room is reserved
    // does it count as 0.
    const int m0 = margin == -1 ? 0 : margin;
    const int sp0 = spacing == -1 ? 0 : spacing;

    // Room left for the caption. A 25x25 client with a 16x16 glyph on top, margin 2 and spacing 4
    // leaves 25-16-2-4 = 3 pixels of height. Side layouts also hold back 9 pixels for the
    // drop-down mark.
    QPoint room;
    if (vertical)
        room = QPoint(C.x(), C.y() - G.y() - m0 - sp0);
    else
        room = QPoint(C.x() - G.x() - m0 - sp0 - (showMark ? 9 : 0), C.y());
    room.setX(std::max(0, room.x()));
    room.setY(std::max(0, room.y()));

    QString text = caption;
    // Without word wrap, each line is shortened to the room width and trailing spaces are chopped
    // off the joined text. Wrapped captions are left whole.
    if (!wordWrap && !text.isEmpty()) {
        QStringList lines = text.split(QLatin1Char('\n'));
        for (QString &line : lines)
            line = platform::ShortenTextToWidth(line, metrics, room.x(), Qt::TextShowMnemonic);
        text = lines.join(QLatin1Char('\n'));
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
    }
    result.caption = text;
    QPoint T(0, 0);
    if (!text.isEmpty()) {
        const int flags = Qt::TextShowMnemonic | (wordWrap ? Qt::TextWordWrap : 0);
        // The measuring box is at least 1x1, so a zero room still gets a measured size, which is
        // then clipped to the room.
        const QRect measured = metrics.boundingRect(QRect(0, 0, std::max(1, room.x()), std::max(1, room.y())),
                                                    flags, text);
        T = QPoint(std::min(measured.width(), room.x()), std::min(measured.height(), room.y()));
    }
    const QPoint textSize = T;
    const QPoint imageSize = G;
    // The mark's 9 pixels go to the caption when there is no glyph or the glyph is on the left;
    // otherwise 6 pixels widen the glyph. textSize and imageSize keep the sizes without the mark.
    if (showMark) {
        if (G.x() == 0 || layout == blGlyphLeft)
            T.rx() += 9;
        else
            G.rx() += 6;
    }

    QPoint glyphPos, textPos;
    if (vertical) {
        glyphPos.setX(C.x() / 2 - G.x() / 2);
        textPos.setX(C.x() / 2 - T.x() / 2);
    } else {
        glyphPos.setY(C.y() / 2 - G.y() / 2);
        textPos.setY(C.y() / 2 - T.y() / 2);
    }
    int m = margin;
    int sp = spacing;
    // Spacing only separates two items, so with no caption or no glyph it is forced to 0, even
    // when it was -1.
    if (text.isEmpty() || imageSize.x() == 0)
        sp = 0;
    const int c = vertical ? C.y() : C.x();
    const int g = vertical ? G.y() : G.x();
    const int t = vertical ? T.y() : T.x();
    // Automatic placement along the layout axis, for a 60-pixel client, a glyph of 16 and text of
    // 20. Margin -1 with spacing 4 gives m = 30 - 40/2 = 10. Both -1 give m = sp = (60-16-20)/3 =
    // 8. Margin 2 with spacing -1 gives sp = (60-18)/2 - 10 = 11.
    if (m == -1) {
        if (sp != -1) {
            m = c / 2 - (g + sp + t) / 2;
        } else {
            m = (c - g - t) / 3;
            sp = m;
        }
    } else if (sp == -1) {
        sp = (c - (m + g)) / 2 - t / 2;
    }
    switch (layout) {
    case blGlyphLeft:
        glyphPos.setX(m);
        textPos.setX(glyphPos.x() + G.x() + sp);
        break;
    case blGlyphRight:
        glyphPos.setX(C.x() - m - G.x());
        textPos.setX(glyphPos.x() - sp - T.x());
        break;
    case blGlyphTop:
        glyphPos.setY(m);
        textPos.setY(glyphPos.y() + G.y() + sp);
        break;
    case blGlyphBottom:
        glyphPos.setY(C.y() - m - G.y());
        textPos.setY(glyphPos.y() - sp - T.y());
        break;
    }
    // Back to the caller's coordinates.
    glyphPos += client.topLeft();
    textPos += client.topLeft();
    // The glyph rectangle uses the image size, not the widened G, so the 6 mark pixels lie beside
    // it.
    result.glyph = QRect(glyphPos, QSize(imageSize.x(), imageSize.y()));
    // The caption rectangle keeps the room of the drop-down mark aside; the
    // caption is aligned inside its own width.
    result.text = QRect(textPos, QSize(textSize.x(), textSize.y()));
    // With right alignment the caption moves right by the mark's room: a T of 29 against a text
    // width of 20 shifts it by 9.
    if (T.x() > textSize.x() && (alignment & Qt::AlignRight))
        result.text.translate(T.x() - textSize.x(), 0);
    // The mark sits just right of the glyph unless the glyph is on the left or absent. It then
    // goes 3 pixels right of the caption, or, with no caption either, it is centred in the client
    // for its 7-pixel width.
    if (imageSize.x() > 0 && layout != blGlyphLeft) {
        result.markPos = QPoint(result.glyph.right() + 1, result.glyph.top() + result.glyph.height() / 2);
    } else if (!text.isEmpty()) {
        result.markPos = QPoint(result.text.right() + 3, result.text.top() + result.text.height() / 2);
    } else {
        result.markPos = QPoint((client.left() + client.right() - 7) / 2, client.top() + client.height() / 2);
    }
    return result;
}

// ---------------------------------------------------------------- button

TExSpeedButton::TExSpeedButton(QWidget *parent)
    : QToolButton(parent)
{
    // 25x25 is also the smallest size sizeHint returns.
    resize(25, 25);
    setFocusPolicy(Qt::NoFocus);
    // Glyph and caption are painted by PaintGlyph, so the base class is kept from laying out an
    // icon.
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The modal result is set before any other receiver of the click runs.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A zero modal result leaves the window open; otherwise only a QDialog window is ended,
        // with done().
        if (m_modalResult == 0)
            return;
        if (auto *dialog = qobject_cast<QDialog *>(window()))
            dialog->done(m_modalResult);
    });
}

TExSpeedButton::~TExSpeedButton() = default;

void TExSpeedButton::SetCaption(const QString &caption)
{
    setText(caption);
    updateGeometry();
    update();
}

void TExSpeedButton::SetGlyph(const QPixmap &glyph)
{
    m_glyph.SetGlyph(glyph);
    updateGeometry();
    update();
}

void TExSpeedButton::SetNumGlyphs(int value)
{
    m_glyph.SetNumGlyphs(value);
    updateGeometry();
    update();
}

void TExSpeedButton::SetGroupIndex(int value)
{
    // Group 0 makes a plain push button: it becomes uncheckable and is released.
    if (value == m_groupIndex)
        return;
    m_groupIndex = value;
    setCheckable(value != 0);
    if (value == 0 && m_down) {
        m_down = false;
        setChecked(false);
    }
    // updateExclusive also passes m_allowAllUp on to the siblings of the new group.
    updateExclusive();
    update();
}

void TExSpeedButton::SetDown(bool value)
{
    // Only grouped buttons can stay down, so SetDown(true) on group 0 is treated as false.
    if (m_groupIndex == 0)
        value = false;
    if (value == m_down)
        return;
    // With AllowAllUp off, a down button cannot be raised on its own; it goes up only when a
    // sibling in its group goes down.
    if (m_down && !value && !m_allowAllUp)
        return;
    m_down = value;
    setChecked(value);
    // Only going down needs to release the other buttons.
    if (value)
        updateExclusive();
    update();
}

void TExSpeedButton::SetAllowAllUp(bool value)
{
    if (value == m_allowAllUp)
        return;
    m_allowAllUp = value;
    updateExclusive();
}

void TExSpeedButton::updateExclusive()
{
    // Only direct children of the same parent form a group; buttons in other containers with the
    // same index are independent.
    if (m_groupIndex == 0 || !parentWidget())
        return;
    const auto siblings = parentWidget()->findChildren<TExSpeedButton *>(Qt::FindDirectChildrenOnly);
    for (TExSpeedButton *other : siblings) {
        if (other == this || other->m_groupIndex != m_groupIndex)
            continue;
        // The sibling's fields are written directly instead of through SetDown, which would refuse
        // to raise it when AllowAllUp is off.
        if (m_down && other->m_down) {
            other->m_down = false;
            other->setChecked(false);
            other->update();
        }
        // Every sibling of the group takes this button's AllowAllUp, so the flag is the same
        // across the group.
        other->m_allowAllUp = m_allowAllUp;
    }
}

void TExSpeedButton::nextCheckState()
{
    // Called on a click of a checkable button. Going through SetDown applies the group rules, and
    // setChecked then shows the outcome, which stays down when AllowAllUp refuses to raise it.
    SetDown(!m_down);
    setChecked(m_down);
}

void TExSpeedButton::SetFlat(bool value)
{
    setAutoRaise(value);
    update();
}

void TExSpeedButton::SetTransparent(bool value)
{
    m_transparent = value;
    update();
}

void TExSpeedButton::SetGrayedInactive(bool value)
{
    m_grayedInactive = value;
    update();
}

void TExSpeedButton::SetLayout(TButtonLayout value)
{
    m_layout = value;
    updateGeometry();
    update();
}

void TExSpeedButton::SetMargin(int value)
{
    // Values below -1 are ignored; -1 means automatic placement in LayoutButtonContent.
    if (value < -1)
        return;
    m_margin = value;
    update();
}

void TExSpeedButton::SetSpacing(int value)
{
    m_spacing = value;
    update();
}

void TExSpeedButton::SetWordWrap(bool value)
{
    m_wordWrap = value;
    update();
}

void TExSpeedButton::SetAlignment(Qt::Alignment value)
{
    m_alignment = value;
    update();
}

void TExSpeedButton::SetDropDownMenu(QMenu *menu)
{
    m_menu = menu;
    update();
}

void TExSpeedButton::SetMarkDropDown(bool value)
{
    m_markDropDown = value;
    update();
}

void TExSpeedButton::SetAllowTimer(bool value)
{
    m_allowTimer = value;
    // Turning AllowTimer off deletes the timer, and mousePressEvent creates a new one when it is
    // needed again.
    if (!value && m_repeatTimer) {
        delete m_repeatTimer;
        m_repeatTimer = nullptr;
    }
}

QPoint TExSpeedButton::MenuPoint() const
{
    const bool rightAligned = layoutDirection() == Qt::RightToLeft;
    // dmpBottom anchors the menu below the button; otherwise it is anchored at the top edge. A
    // right-to-left layout mirrors the anchor to the other side.
    if (m_menuPosition == dmpBottom)
        return rightAligned ? QPoint(width() + 1, height()) : QPoint(-1, height());
    return rightAligned ? QPoint(-1, -1) : QPoint(width(), -1);
}

TButtonState TExSpeedButton::State() const
{
    // Checked in this order: disabled, pressed by the mouse, held down in a group, up.
    if (!isEnabled())
        return bsDisabled;
    if (isDown())
        return bsDown;
    if (m_down)
        return bsExclusive;
    return bsUp;
}

bool TExSpeedButton::isInactive() const
{
    // A flat button counts as inactive whenever the mouse is not over it.
    return autoRaise() && !underMouse();
}

TButtonState TExSpeedButton::ImageState() const
{
    const TButtonState state = State();
    if (state == bsDisabled)
        return bsDisabled;
    // Inactive flat buttons are grayed only when GrayedInactive is set, and never while the mouse
    // holds them pressed.
    if (isInactive() && m_grayedInactive && state != bsDown)
        return bsInactive;
    return state;
}

QSize TExSpeedButton::sizeHint() const
{
    const QSize g = m_glyph.ImageSize();
    const QFontMetrics fm(font());
    const QSize t = text().isEmpty() ? QSize(0, 0)
                                     : fm.boundingRect(QRect(0, 0, 1000, 1000), Qt::TextShowMnemonic, text()).size();
    int w, h;
    if (m_layout == blGlyphTop || m_layout == blGlyphBottom) {
        w = std::max(g.width(), t.width());
        // Spacing is added only between a glyph and text, and a spacing of -1 adds nothing.
        h = g.height() + t.height() + (g.isEmpty() || t.isEmpty() ? 0 : std::max(0, m_spacing));
    } else {
        w = g.width() + t.width() + (g.isEmpty() || t.isEmpty() ? 0 : std::max(0, m_spacing));
        h = std::max(g.height(), t.height());
    }
    if (m_menu && m_markDropDown)
        w += 9;
    // Adds 8 pixels and keeps at least 25 each way. A 16x16 glyph alone gives 25x25; with a 40x13
    // caption and spacing 4 it gives 68x25.
    return QSize(std::max(25, w + 8), std::max(25, h + 8));
}

QSize TExSpeedButton::minimumSizeHint() const
{
    return QSize(8, 8);
}

void TExSpeedButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    // The style draws only the frame. Text, icon and menu features are removed, so the base style
    // paints no caption, icon or arrow of its own.
    opt.text.clear();
    opt.icon = QIcon();
    opt.toolButtonStyle = Qt::ToolButtonIconOnly;
    opt.features &= ~(QStyleOptionToolButton::Menu | QStyleOptionToolButton::HasMenu
                      | QStyleOptionToolButton::PopupDelay | QStyleOptionToolButton::Arrow);
    if (m_menuTracking)
        opt.state |= QStyle::State_Sunken;

    const TButtonState state = State();
    const bool inactive = isInactive();
    // A transparent button leaves the background to its parent.
    if (!m_transparent)
        painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.drawComplexControl(QStyle::CC_ToolButton, opt);

    QRect content = rect().adjusted(2, 2, -2, -2);
    // A group button held down gets a dithered light fill, except when it is transparent or is a
    // flat button under the mouse.
    if (state == bsExclusive && !m_transparent && (!autoRaise() || inactive)) {
        painter.fillRect(content, QBrush(palette().color(QPalette::Light), Qt::Dense4Pattern));
    }
    // Content that is pressed, held down or showing its menu shifts one pixel down and to the
    // right.
    if (state == bsDown || state == bsExclusive || m_menuTracking)
        content.translate(1, 1);
    PaintGlyph(painter, content, ImageState());
}

void TExSpeedButton::PaintGlyph(QPainter &painter, const QRect &rect, TButtonState state)
{
    const bool showMark = m_menu && m_markDropDown;
    const QFontMetrics fm(font());
    const TButtonContentLayout lay = LayoutButtonContent(rect, m_glyph.ImageSize(), text(), fm, m_layout,
                                                         m_margin, m_spacing, m_wordWrap, showMark, m_alignment);
    if (!m_glyph.IsEmpty())
        painter.drawPixmap(lay.glyph.topLeft(), m_glyph.Image(state));

    const bool disabled = state == bsDisabled;
    const QPalette &pal = palette();
    if (!lay.caption.isEmpty()) {
        const int flags = Qt::TextShowMnemonic | Qt::AlignVCenter | int(m_alignment & Qt::AlignHorizontal_Mask)
                          | (m_wordWrap ? Qt::TextWordWrap : 0);
        painter.setFont(font());
        // Disabled text is drawn twice: a light copy one pixel down and right, then the dark text
        // over it.
        if (disabled) {
            painter.setPen(pal.color(QPalette::Light));
            painter.drawText(lay.text.translated(1, 1), flags, lay.caption);
            painter.setPen(pal.color(QPalette::Dark));
        } else {
            painter.setPen(pal.color(QPalette::ButtonText));
        }
        painter.drawText(lay.text, flags, lay.caption);
    }
    if (showMark) {
        // The mark is a downward triangle of four rows, 7, 5, 3 and 1 pixels wide, starting one
        // row above markPos.y().
        auto drawMark = [&](QPoint origin, const QColor &colour) {
            for (int row = 0; row < 4; ++row)
                painter.fillRect(QRect(origin.x() + row, origin.y() - 1 + row, 7 - 2 * row, 1), colour);
        };
        if (disabled) {
            drawMark(lay.markPos + QPoint(1, 1), pal.color(QPalette::Light));
            drawMark(lay.markPos, pal.color(QPalette::Dark));
        } else {
            drawMark(lay.markPos, pal.color(QPalette::ButtonText));
        }
    }
}

void TExSpeedButton::mousePressEvent(QMouseEvent *event)
{
    // With a menu, a left press only opens the menu: there is no click, no repeat and no
    // base-class press handling.
    if (event->button() == Qt::LeftButton && isEnabled() && !m_menuTracking && m_menu) {
        event->accept();
        trackMenu();
        return;
    }
    QToolButton::mousePressEvent(event);
    // The repeat timer starts only when the base class left the button pressed, and the first tick
    // waits m_initPause.
    if (event->button() == Qt::LeftButton && m_allowTimer && isDown()) {
        if (!m_repeatTimer) {
            m_repeatTimer = new QTimer(this);
            connect(m_repeatTimer, &QTimer::timeout, this, &TExSpeedButton::RepeatTimerTick);
        }
        m_repeatTimer->setInterval(m_initPause);
        m_repeatTimer->start();
    }
}

void TExSpeedButton::trackMenu()
{
    QPointer<QMenu> menu = m_menu;
    QPoint at = MenuPoint();
    // In right-to-left layout the anchor becomes the menu's right edge, so the menu's width is
    // subtracted.
    if (layoutDirection() == Qt::RightToLeft)
        at.rx() -= menu->sizeHint().width();
    m_menuTracking = true;
    setDown(true);
    // repaint shows the sunken state at once, before exec blocks in the menu's own event loop.
    repaint();
    // The press that closes the menu on the button must not open it again.
    menu->setAttribute(Qt::WA_NoMouseReplay);
    // exec runs a nested event loop in which the button may be destroyed. self then turns null and
    // no member is touched.
    QPointer<TExSpeedButton> self(this);
    menu->exec(mapToGlobal(at));
    if (!self)
        return;
    m_menuTracking = false;
    setDown(false);
    update();
}

void TExSpeedButton::RepeatTimerTick()
{
    // Only a running repeat (a held button with AllowTimer) repeats.
    if (!m_repeatTimer || !m_repeatTimer->isActive())
        return;
    // After the first tick the interval switches from the initial pause to the repeat interval.
    m_repeatTimer->setInterval(m_repeatInterval);
    // A tick emits clicked only while the button is still pressed and no menu is open.
    if (isDown() && !m_menuTracking)
        emit clicked(m_down);
}

void TExSpeedButton::stopRepeat()
{
    if (m_repeatTimer)
        m_repeatTimer->stop();
}

void TExSpeedButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The timer stops before the base release handler runs, so no tick follows the release.
    stopRepeat();
    QToolButton::mouseReleaseEvent(event);
}

void TExSpeedButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    QToolButton::mouseDoubleClickEvent(event);
    // doubleClicked fires only for a group button that is held down.
    if (m_down)
        emit doubleClicked();
}

void TExSpeedButton::enterEvent(QEnterEvent *event)
{
    QToolButton::enterEvent(event);
    // mouseEnter is signalled only while the application has an active window.
    if (isEnabled() && QApplication::activeWindow())
        emit mouseEnter();
    // Flat buttons repaint on enter and leave because their frame and grayed glyph depend on the
    // hover.
    if (autoRaise())
        update();
}

void TExSpeedButton::leaveEvent(QEvent *event)
{
    QToolButton::leaveEvent(event);
    if (isEnabled())
        emit mouseLeave();
    if (autoRaise())
        update();
}

void TExSpeedButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    switch (event->type()) {
    case QEvent::PaletteChange:
        // The cached glyph images are dropped, so the next paint rebuilds them.
        m_glyph.Invalidate();
        update();
        break;
    case QEvent::EnabledChange:
        // A button disabled while held stops repeating.
        stopRepeat();
        update();
        break;
    default:
        break;
    }
}

/*
 * A line edit with a button at its right edge that drops a popup window under it. A press on the
 * button goes through EditButtonClick and ButtonClick, which open or close the popup.
 * PopupDropDown places the popup with PopupPosition, hands it the text through SetPopupValue,
 * shows it and installs an application-wide event filter. PopupCloseUp reads the popup's value,
 * hides it, restores the edit's read-only state and, when the popup is accepted, lets AcceptPopup
 * approve the value before AcceptValue sets the text. The flags m_popupVisible, m_watching and
 * m_losingFocus tie focus, mouse and key handling to the open popup, and subclasses override the
 * value and painting routines.
 */
#include "controls/combo_edit.h"

#include "platform/ui/mask_edit.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>

// ---------------------------------------------------------------- placement

QPoint PopupPosition(const QRect &edit, const QSize &popup, const QRect &screen, TPopupAlign align)
{
    // All rectangles are in global coordinates.
    const int screenRight = screen.x() + screen.width();   // one past the last column
    const int screenBottom = screen.y() + screen.height(); // one past the last row
    QPoint p = edit.topLeft();

    int y = p.y() + edit.height();
    // For example, on a 768-pixel screen, an edit at y 700 with height 20 and a popup 127 high
    // gives 720 + 127 = 847 > 768, so the popup goes to 573.
    if (y + popup.height() > screenBottom)
        y = p.y() - popup.height(); // opens above the edit

    if (align == epaRight) {
        // Right alignment lines up the right edges of the popup and the edit, but only when the
        // popup's left edge stays on the screen.
        const int x = p.x() - (popup.width() - edit.width());
        if (x >= screen.x())
            p.setX(x);
    } else if (p.x() + popup.width() > screenRight) {
        // Left alignment moves the popup left only when it would pass the screen's right edge: an
        // edit at x 900, 100 wide, with a 200-wide popup on a 1024-wide screen gives x 800.
        p.setX(p.x() - (popup.width() - edit.width()));
    }
    if (p.x() < screen.x())
        p.setX(screen.x());
    // The left clamp comes first and the right clamp last, so a popup wider than the screen keeps
    // its right edge on the screen.
    if (p.x() + popup.width() > screenRight)
        p.setX(screenRight - popup.width());
    return QPoint(p.x(), y);
}

// ---------------------------------------------------------------- button

TEditButton::TEditButton(TCustomComboEdit *editor, QWidget *parent)
    : TExSpeedButton(parent)
    , m_editor(editor)
{
    setCursor(Qt::ArrowCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The click that ends the press which closed the popup is swallowed; otherwise it would
        // reopen the popup at once.
        if (m_noAction) {
            m_noAction = false;
            return;
        }
        m_editor->EditButtonClick();
    });
}

void TEditButton::paintEvent(QPaintEvent *event)
{
    TExSpeedButton::paintEvent(event);
    // While the button is down, only its pressed face shows.
    if (isDown())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Button));
    // Two vertical lines on the left edge, one in the button colour and one in the light colour,
    // separate the button from the text area.
    painter.drawLine(0, 0, 0, height() - 1);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(1, 1, 1, height() - 2);
}

void TEditButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // A press while the popup shows closes it as accepted, and marks the coming click to be
        // ignored.
        if (m_editor->PopupVisible()) {
            m_noAction = true;
            m_editor->PopupCloseUp(m_editor->Popup(), true);
        } else if ((m_editor->focusPolicy() & Qt::TabFocus) && m_editor->isEnabled() && !m_editor->hasFocus()) {
            m_editor->setFocus(Qt::MouseFocusReason);
        }
    }
    // The base class still gets the press, so the button draws as pressed and emits clicked on
    // release.
    TExSpeedButton::mousePressEvent(event);
}

void TEditButton::mouseReleaseEvent(QMouseEvent *event)
{
    TExSpeedButton::mouseReleaseEvent(event);
    // A release away from the button gives no click: the mark must not
    // swallow the next real click.
    m_noAction = false;
}

// ---------------------------------------------------------------- edit

TCustomComboEdit::TCustomComboEdit(QWidget *parent)
    : QLineEdit(parent)
{
    platform::PlainDigitShaping(this);
    // The container holds the button. Its 17-pixel height is provisional; updateButtonGeometry
    // sets the real size.
    m_container = new QWidget(this);
    m_container->setObjectName(QStringLiteral("ButtonContainer"));
    m_container->setCursor(Qt::ArrowCursor);
    m_container->resize(m_buttonWidth, 17);
    m_button = new TEditButton(this, m_container);
    m_button->setObjectName(QStringLiteral("Button"));
    m_button->setGeometry(0, 0, m_buttonWidth, 17);
    // Typing and setText both go through Change, which tells a change under an open popup apart
    // from an ordinary one.
    connect(this, &QLineEdit::textChanged, this, [this] { Change(); });
    updateButtonGeometry();
    UpdateGlyph();
}

TCustomComboEdit::~TCustomComboEdit()
{
    // Removes the application-wide filter if a popup was open.
    setWatching(false);
    // The popup is a child of the edit and is deleted after this body; clearing its close callback
    // keeps it from calling back into the edit.
    if (m_popup)
        m_popup->SetOnCloseUp(nullptr);
}

void TCustomComboEdit::SetButtonWidth(int width)
{
    // Negative widths count as 0. The glyph is redrawn because the ellipsis glyph depends on the
    // width.
    width = std::max(0, width);
    if (width == m_buttonWidth)
        return;
    m_buttonWidth = width;
    updateButtonGeometry();
    UpdateGlyph();
}

QString TCustomComboEdit::ButtonHint() const
{
    return m_button->toolTip();
}

void TCustomComboEdit::SetButtonHint(const QString &hint)
{
    m_button->setToolTip(hint);
}

void TCustomComboEdit::SetGlyph(const QPixmap &glyph)
{
    m_customGlyph = glyph;
    m_glyphKind = gkCustom;
    UpdateGlyph();
    // The count the button has after taking the glyph is remembered, so UpdateGlyph can restore it
    // later.
    m_customNumGlyphs = m_button->NumGlyphs();
}

int TCustomComboEdit::NumGlyphs() const
{
    return m_button->NumGlyphs();
}

void TCustomComboEdit::SetNumGlyphs(int value)
{
    // Only custom glyphs take the given count; the built-in kinds keep their own counts.
    switch (m_glyphKind) {
    case gkDropDown:
    case gkEllipsis:
        m_button->SetNumGlyphs(1);
        break;
    case gkDefault:
        m_button->SetNumGlyphs(m_defaultGlyphCount);
        break;
    case gkCustom:
        m_customNumGlyphs = value;
        m_button->SetNumGlyphs(value);
        break;
    }
}

void TCustomComboEdit::SetGlyphKind(TGlyphKind kind)
{
    if (kind == m_glyphKind)
        return;
    m_glyphKind = kind;
    UpdateGlyph();
    // The default glyph widens the button to the image width plus 6 pixels but never narrows it.
    if (kind == gkDefault && !m_button->ButtonGlyph().IsEmpty()) {
        const QSize image = m_button->ButtonGlyph().ImageSize();
        SetButtonWidth(std::max(image.width() + 6, m_buttonWidth));
    } else if (kind == gkDropDown) {
        // The drop-down arrow takes the width of a style scroll bar, as a combo box's button does.
        SetButtonWidth(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
    }
}

void TCustomComboEdit::SetDefaultGlyphCount(int count)
{
    // The count is kept between 1 and 4: 0 gives 1 and 9 gives 4.
    m_defaultGlyphCount = std::clamp(count, 1, 4);
    if (m_glyphKind == gkDefault)
        m_button->SetNumGlyphs(m_defaultGlyphCount);
}

void TCustomComboEdit::UpdateGlyph()
{
    switch (m_glyphKind) {
    case gkDefault:
        m_button->SetGlyph(GetDefaultBitmap());
        m_button->SetNumGlyphs(m_defaultGlyphCount);
        break;
    case gkDropDown: {
        // The combo box arrow: a small triangle.
        QImage arrow(7, 4, QImage::Format_ARGB32);
        arrow.fill(Qt::transparent);
        const QRgb ink = palette().color(QPalette::ButtonText).rgba();
        // Row r fills columns r to 6 - r, that is 7, 5, 3 and 1 pixels, which makes a downward
        // triangle.
        for (int row = 0; row < 4; ++row)
            for (int x = row; x < 7 - row; ++x)
                arrow.setPixel(x, row, ink);
        m_button->SetGlyph(QPixmap::fromImage(arrow));
        m_button->SetNumGlyphs(1);
        break;
    }
    case gkEllipsis: {
        // Three 2-by-2 dots centred in a strip as wide as the button less 6.
        const int width = std::max(1, m_buttonWidth - 6);
        QImage dots(width, 4, QImage::Format_ARGB32);
        dots.fill(Qt::transparent);
        // For a 16-pixel button, width is 10, w = min(max(1, 2), 3) = 2 and x = 0, so the dots
        // start at columns 0, 4 and 8 and fill rows 1 and 2.
        const int w = std::min(std::max(1, (width - 6) / 2), 3);
        const int x = (width - 6 - 2 * w) / 2;
        const QRgb ink = palette().color(QPalette::ButtonText).rgba();
        for (int start : {x, x + w + 2, x + 2 * w + 4})
            for (int dx = 0; dx < 2; ++dx)
                for (int dy = 1; dy < 3; ++dy)
                    if (start + dx >= 0 && start + dx < width)
                        dots.setPixel(start + dx, dy, ink);
        m_button->SetGlyph(QPixmap::fromImage(dots));
        m_button->SetNumGlyphs(1);
        break;
    }
    case gkCustom:
        m_button->SetGlyph(m_customGlyph);
        // When the width is a whole multiple of the height, the count the button gives is kept;
        // otherwise the remembered count is applied again.
        if (!m_customGlyph.isNull() && m_customGlyph.width() % std::max(1, m_customGlyph.height()) != 0)
            m_button->SetNumGlyphs(m_customNumGlyphs);
        break;
    }
}

void TCustomComboEdit::SetReadOnly(bool value)
{
    if (value == m_readOnly)
        return;
    m_readOnly = value;
    UpdateEditReadOnly();
}

void TCustomComboEdit::SetDirectInput(bool value)
{
    m_directInput = value;
    UpdateEditReadOnly();
}

void TCustomComboEdit::UpdateEditReadOnly()
{
    // The line edit is read-only when the edit is read-only or direct input is off. With direct
    // input off, the text cannot be typed but the button still works, because EditButtonClick
    // tests only m_readOnly.
    QLineEdit::setReadOnly(m_readOnly || !m_directInput);
}

void TCustomComboEdit::SetAlignment(Qt::Alignment alignment)
{
    // Only the horizontal part is kept; the vertical part is always centred.
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    QLineEdit::setAlignment(m_alignment | Qt::AlignVCenter);
    update();
}

void TCustomComboEdit::updateButtonGeometry()
{
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    // The button sits inside the frame, so the frame width is taken from the style for the current
    // options.
    const int frame = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, this) : 0;
    const int h = std::max(0, height() - 2 * frame);
    m_container->setGeometry(width() - frame - m_buttonWidth, frame, m_buttonWidth, h);
    m_button->setGeometry(0, 0, m_buttonWidth, h);
    m_container->setVisible(ButtonShown());
    const int right = ButtonShown() ? m_buttonWidth : 0;
    const QMargins margins = textMargins();
    // The right text margin equals the button width so that the text never runs under the button;
    // it is set only when it differs.
    if (margins.right() != right)
        setTextMargins(margins.left(), margins.top(), right, margins.bottom());
}

void TCustomComboEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    updateButtonGeometry();
}

void TCustomComboEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    // Frame width and height depend on the style and the font, so the button is placed again when
    // they change.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        updateButtonGeometry();
    else if (event->type() == QEvent::LayoutDirectionChange && m_popup)
        m_popup->setLayoutDirection(layoutDirection());
}

QRect TCustomComboEdit::EditTextRect() const
{
    const int button = ButtonShown() ? m_container->width() : 0;
    // The 2 pixels leave a gap between the text and the button.
    return QRect(0, 0, width() - button - 2, height());
}

QPoint TCustomComboEdit::EditorTextMargins() const
{
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    // QLineEdit keeps 2 pixels between its contents rectangle and the text.
    return QPoint(contents.left() + textMargins().left() + 2, contents.top() + textMargins().top());
}

void TCustomComboEdit::PaintComboEdit(QPainter &painter, const QString &text, Qt::Alignment alignment)
{
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    r = r.marginsRemoved(textMargins()).adjusted(2, 0, -2, 0);
    // While the popup shows, its text is always painted left-aligned.
    if (m_popupVisible)
        alignment = Qt::AlignLeft;
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    // The clip keeps long text away from the frame and the button.
    painter.setClipRect(r);
    painter.drawText(r, int(alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

void TCustomComboEdit::paintEvent(QPaintEvent *event)
{
    const std::optional<QString> own = TextToPaint();
    // When a subclass has no text of its own to paint, the line edit paints normally.
    if (!own) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &painter, this);
    PaintComboEdit(painter, *own, m_alignment);
}

// ---------------------------------------------------------------- popup

void TCustomComboEdit::SetPopup(TPopupWindow *popup)
{
    if (m_popup == popup)
        return;
    // The old popup is closed without accepting, unhooked and deleted: the edit owns its popup.
    if (m_popup) {
        if (m_popupVisible)
            PopupCloseUp(m_popup, false);
        m_popup->SetOnCloseUp(nullptr);
        delete m_popup;
    }
    m_popup = popup;
    if (popup) {
        // Reparenting keeps the popup's own window flags, so it stays a separate window.
        if (popup->parent() != this)
            popup->setParent(this, popup->windowFlags());
        popup->hide();
        popup->setLayoutDirection(layoutDirection());
        // Whatever closes the popup comes back through PopupCloseUp.
        popup->SetOnCloseUp([this](TPopupWindow *sender, bool accept) { PopupCloseUp(sender, accept); });
    }
}

void TCustomComboEdit::EditButtonClick()
{
    if (m_readOnly)
        return;
    ButtonClick();
}

void TCustomComboEdit::ButtonClick()
{
    // buttonClicked is emitted even when there is no popup to open.
    emit buttonClicked();
    if (!m_popup)
        return;
    if (m_popupVisible)
        PopupCloseUp(m_popup, true);
    else
        PopupDropDown(true);
}

bool TCustomComboEdit::canFocus() const
{
    return isVisible() && isEnabled() && focusPolicy() != Qt::NoFocus;
}

void TCustomComboEdit::PopupDropDown(bool disableEdit)
{
    // Nothing happens without a popup, while read-only, or while the popup is already open.
    if (!m_popup || GetReadOnly() || m_popupVisible || m_popup->isVisible())
        return;
    const QRect edit(mapToGlobal(QPoint(0, 0)), size());
    // The popup is placed on the screen under the edit's centre, falling back to the edit's own
    // screen and then to a large fixed area.
    QScreen *screen = QGuiApplication::screenAt(edit.center());
    if (!screen)
        screen = this->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 15, 1 << 15);
    // A popup that was never given a size takes its preferred size.
    if (!m_popup->testAttribute(Qt::WA_Resized))
        m_popup->adjustSize();
    const QPoint at = PopupPosition(edit, m_popup->size(), area, m_popupAlign);

    // An empty text reaches the popup as a null value.
    SetPopupValue(text().isEmpty() ? QVariant() : QVariant(text()));
    if (canFocus())
        setFocus(Qt::OtherFocusReason);
    ShowPopup(at);
    m_popupVisible = true;
    // The filter is installed after the popup shows, so outside presses and window moves close it
    // from then on.
    setWatching(true);
    if (disableEdit)
        QLineEdit::setReadOnly(true); // also hides the caret
}

void TCustomComboEdit::PopupCloseUp(TPopupWindow *sender, bool accept)
{
    Q_UNUSED(sender);
    // Ignored when nothing is open, so a second close from the filter, a focus loss or hiding does
    // no harm.
    if (!m_popup || !(m_popupVisible || m_popup->isVisible()))
        return;
    // Whatever happens below, the popup counts as closed afterwards.
    struct Closed {
        TCustomComboEdit *edit;
        ~Closed()
        {
            edit->m_popupVisible = false;
            edit->setWatching(false);
        }
    } closed{this};

    // Any mouse grab the popup holds is released, so the next click reaches its target.
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    // The value is read before the popup hides.
    QVariant value = GetPopupValue();
    HidePopup();
    // Take the focus back, unless the popup closes because the focus left.
    if (!m_losingFocus) {
        try {
            if (canFocus())
                setFocus(Qt::OtherFocusReason);
        } catch (...) {
        }
    }
    // Undoes the read-only state that PopupDropDown may have set.
    UpdateEditReadOnly();
    update();
    // The value is taken only when the popup was accepted, AcceptPopup (which may change the
    // value) approves it, and the edit may be modified.
    if (accept && AcceptPopup(value) && EditCanModify()) {
        AcceptValue(value);
        if (hasFocus() && m_directInput)
            selectAll();
    }
}

void TCustomComboEdit::ShowPopup(const QPoint &origin)
{
    m_popup->Show(origin);
}

void TCustomComboEdit::HidePopup()
{
    m_popup->Hide();
}

bool TCustomComboEdit::AcceptPopup(QVariant &)
{
    return true;
}

void TCustomComboEdit::AcceptValue(const QVariant &value)
{
    const QString newText = value.toString();
    if (text() == newText)
        return;
    // Because m_popupVisible is still true, setText goes through Change to PopupChange, and
    // changed is emitted just once, below.
    setText(newText); // a change while the popup still counts as showing
    setModified(true);
    UpdatePopupVisible();
    emit changed();
}

void TCustomComboEdit::SetPopupValue(const QVariant &value)
{
    if (m_popup)
        m_popup->SetValue(value);
}

QVariant TCustomComboEdit::GetPopupValue() const
{
    // With no popup, the value is an empty string rather than a null value.
    return m_popup ? m_popup->GetValue() : QVariant(QString());
}

void TCustomComboEdit::Change()
{
    if (m_popupVisible)
        PopupChange();
    else
        emit changed();
}

void TCustomComboEdit::setWatching(bool on)
{
    if (on == m_watching)
        return;
    m_watching = on;
    // The filter is installed and removed only once per open popup.
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool TCustomComboEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (m_popupVisible && m_popup) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress: {
            // A press anywhere but on the edit (which handles its own) and
            // the popup cancels the popup.
            auto *widget = qobject_cast<QWidget *>(watched);
            // A press on the edit itself is left to mousePressEvent, and a press inside the popup
            // is left to the popup.
            if (widget && widget != this && !isAncestorOf(widget) && widget != m_popup
                && !m_popup->isAncestorOf(widget))
                PopupCloseUp(m_popup, false);
            break;
        }
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Hide:
        case QEvent::WindowDeactivate:
            // The edit's window moved away from under the popup.
            if (watched == window())
                PopupCloseUp(m_popup, false);
            break;
        default:
            break;
        }
    }
    // The filter only watches: events keep going to their targets.
    return QLineEdit::eventFilter(watched, event);
}

// ---------------------------------------------------------------- keys, mouse, focus

bool TCustomComboEdit::isClickKey(const QKeyEvent *event) const
{
    // The keypad modifier is dropped, so the click key works from the keypad as well.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return QKeyCombination(modifiers, Qt::Key(event->key())) == m_clickKey;
}

bool TCustomComboEdit::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enterOrEsc = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
                                || key->key() == Qt::Key_Escape;
        // Keep these keys from the window's shortcuts when the edit uses them.
        if ((m_popupVisible && enterOrEsc) || (isClickKey(key) && ButtonShown())) {
            event->accept();
            return true;
        }
        if (platform::TypingShortcutOverride(this, key))
            return true;
    }
    return QLineEdit::event(event);
}

void TCustomComboEdit::keyPressEvent(QKeyEvent *event)
{
    if (isClickKey(event) && ButtonShown()) {
        EditButtonClick();
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        if (m_popupVisible) {
            // Enter closes the popup as accepted and Esc closes it cancelled.
            PopupCloseUp(m_popup, event->key() != Qt::Key_Escape);
            event->accept();
            return;
        }
        // No popup: the line edit leaves these keys to the window, so its
        // default and cancel buttons act.
        QLineEdit::keyPressEvent(event);
        return;
    default:
        break;
    }
    if (platform::InsertTypedCharacter(this, event))
        return;
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) {
        // Paste and cut go through the overridable routines, and only when the text may be edited.
        // The event is accepted either way, so the line edit never pastes or cuts by itself.
        if (m_directInput && !GetReadOnly()) {
            if (event->matches(QKeySequence::Paste))
                PasteFromClipboard();
            else
                CutToClipboard();
        }
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TCustomComboEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_popup) {
        if (!hasFocus() && canFocus())
            setFocus(Qt::MouseFocusReason);
        // The focus was refused (another control kept it): the press stops.
        if (!hasFocus() && window()->isActiveWindow()) {
            event->accept();
            return;
        }
        // A press in the edit while the popup shows closes it without accepting.
        if (m_popupVisible)
            PopupCloseUp(m_popup, false);
    }
    QLineEdit::mousePressEvent(event);
}

void TCustomComboEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    // Only focus that comes from the keyboard or the program selects the text; a mouse click keeps
    // the caret where it was placed.
    if (m_autoSelect && m_directInput && reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason
        && reason != Qt::ActiveWindowFocusReason && !(QApplication::mouseButtons() & Qt::LeftButton))
        selectAll();
}

void TCustomComboEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (!m_popupVisible || !m_popup)
        return;
    // A control inside the popup that took the focus gives it back: the
    // edit keeps the focus while the popup shows.
    QWidget *now = QApplication::focusWidget();
    if (now && m_popup->isAncestorOf(now)) {
        setFocus(Qt::OtherFocusReason);
        return;
    }
    // The flag keeps PopupCloseUp from pulling the focus back; it is reset even when the close
    // throws.
    m_losingFocus = true;
    try {
        PopupCloseUp(m_popup, false);
    } catch (...) {
        m_losingFocus = false;
        throw;
    }
    m_losingFocus = false;
}

void TCustomComboEdit::hideEvent(QHideEvent *event)
{
    // The popup is closed before the edit hides, so it is never left showing alone.
    if (m_popupVisible && m_popup)
        PopupCloseUp(m_popup, false);
    QLineEdit::hideEvent(event);
}

void TCustomComboEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    const bool editable = m_directInput && !GetReadOnly();
    // Route paste and cut through the overridable routines, which check what
    // goes in. The line edit's actions carry no names: they are known by
    // their texts.
    const auto is = [](const QAction *action, const QString &caption) {
        return action->text().section(u'\t', 0, 0) == caption;
    };
    for (QAction *action : menu->actions()) {
        if (is(action, QLineEdit::tr("&Paste"))) {
            // disconnect drops the line edit's own handling of the action.
            action->disconnect();
            // The action stays enabled only when the line edit enabled it and the text may be
            // edited.
            action->setEnabled(editable && action->isEnabled());
            connect(action, &QAction::triggered, this, [this] { PasteFromClipboard(); });
        } else if (is(action, QLineEdit::tr("Cu&t"))) {
            action->disconnect();
            action->setEnabled(editable && action->isEnabled());
            connect(action, &QAction::triggered, this, [this] { CutToClipboard(); });
        }
    }
    // The menu frees itself once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// ---------------------------------------------------------------- TComboEdit

TComboEdit::TComboEdit(QWidget *parent)
    : TCustomComboEdit(parent)
{
}

QPixmap TComboEdit::SearchGlyph()
{
    // Two 16-pixel frames side by side, so the width is a whole multiple of the height (32 = 2 ×
    // 16).
    QImage image(32, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    auto drawLens = [&](int x, const QColor &colour) {
        painter.setPen(QPen(colour, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(x + 2, 2, 8, 8));
        painter.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(x + 9.5, 9.5), QPointF(x + 13.5, 13.5));
    };
    // The same lens is drawn in navy in the first frame and in grey in the second.
    drawLens(0, QColor(0, 0, 128));
    drawLens(16, QColor(128, 128, 128));
    painter.end();
    return QPixmap::fromImage(image);
}

/*
 * The numeric edit: a combo edit holding a double value clamped by MinValue and MaxValue, which
 * shows that value through DisplayFormat while not being edited and as plain number text while
 * focused. Text coming in from typing, pasting, dropping or code is normalised by TextToValText
 * and read by toNumber and CheckValue into m_value. DataChanged writes m_value back as edit text
 * through EditText. Focus in swaps the formatted display for the plain text; focus out runs
 * exitControl, which checks the range and refuses to let the focus go on error. The m_formatting
 * and m_exiting flags stop Change and focusOutEvent from re-entering while the edit changes its
 * own text or focus.
 */
#include "controls/num_edit.h"

#include "controls/calculator.h"
#include "platform/text/amount_text.h"
#include "platform/text/error.h"
#include "platform/text/format.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

using platform::DecimalSeparator;
using platform::ThousandSeparator;

namespace {

// Sets a flag for the lifetime of a scope.
class FlagScope {
public:
    // Keeps the flag's earlier value and restores that value rather than clearing the flag, so a
    // nested scope on the same flag leaves it set until the outermost scope ends.
    explicit FlagScope(bool &flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~FlagScope() { m_flag = m_old; }

private:
    bool &m_flag;
    bool m_old;
};

// The number of a text made by TextToValText. Besides what StrToFloat
// reads, a separator with nothing around it ("," or "-,", what the user has
// typed so far of ",5") reads 0.
bool parseNumber(const QString &text, double &value)
{
    // The sign is stripped only for the comparison; TryStrToFloat still gets the whole text. With
    // "," as decimal separator, "-," leaves "," and reads 0.
    QString mantissa = text;
    if (mantissa.startsWith(u'+') || mantissa.startsWith(u'-'))
        mantissa.remove(0, 1);
    if (mantissa == QString(DecimalSeparator)) {
        value = 0;
        return true;
    }
    return TryStrToFloat(text, value);
}

// As parseNumber, raising the platform's conversion error.
double toNumber(const QString &text)
{
    double value = 0;
    if (parseNumber(text, value))
        return value;
    // Reached only after parseNumber failed, so the call is made for the error it raises with the
    // text.
    return StrToFloat(text); // raises "'...' is not a valid floating point value"
}

// Only the space character is trimmed; tabs and other white space stay. "  12 " gives "12".
QString trimBlanks(const QString &text)
{
    int first = 0;
    int last = text.size();
    while (first < last && text.at(first) == u' ')
        ++first;
    while (last > first && text.at(last - 1) == u' ')
        --last;
    return text.mid(first, last - first);
}

// The shared button glyph: a small calculator, normal and disabled side by
// side.
QImage calculatorGlyph()
{
    constexpr int w = 11;
    constexpr int h = 13;
    // Two 11 x 13 pictures in one 22 x 13 image: the normal one at x = 0, the disabled one at x =
    // w.
    QImage image(2 * w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    auto draw = [&](int x, const QColor &ink, const QColor &face) {
        painter.setPen(ink);
        painter.setBrush(face);
        painter.drawRect(x, 0, w - 1, h - 1);
        painter.fillRect(x + 2, 2, w - 4, 3, ink); // the display
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                painter.fillRect(x + 2 + 3 * col, 6 + 2 * row, 2, 1, ink); // the keys
    };
    draw(0, QColor(0, 0, 0), QColor(255, 255, 255));
    draw(w, QColor(128, 128, 128), QColor(192, 192, 192));
    painter.end();
    // Rounded corners. They also keep the image transparent somewhere: a
    // fully opaque glyph reaches the button as a bitmap without alpha, whose
    // bottom-left (black) pixel would then make all the ink transparent.
    for (int x : {0, w - 1, w, 2 * w - 1})
        for (int y : {0, h - 1})
            image.setPixel(x, y, qRgba(0, 0, 0, 0));
    return image;
}

} // namespace

// --- shared routines -------------------------------------------------------

QString TextToValText(const QString &text)
{
    // Drops thousand separators and maps both '.' and ',' to the decimal separator unless that
    // character is the thousand separator. With decimal ',' and thousand '.', "1.234,5" gives
    // "1234,5"; with decimal ',' and thousand ' ', "3.5" gives "3,5". Empty text gives "0" and a
    // lone "-" gives "-0".
    QString s = trimBlanks(text);
    // When both separators are the same character, removing it would also delete the decimal
    // point.
    if (DecimalSeparator != ThousandSeparator)
        s.remove(ThousandSeparator);
    if (DecimalSeparator != u'.' && ThousandSeparator != u'.')
        s.replace(u'.', DecimalSeparator);
    if (DecimalSeparator != u',' && ThousandSeparator != u',')
        s.replace(u',', DecimalSeparator);
    if (s.isEmpty())
        return QStringLiteral("0");
    if (s == u"-")
        return QStringLiteral("-0");
    return s;
}

QString FormatFloatStr(const QString &text, bool thousands)
{
    QString s = text;
    QString sign;
    if (s.startsWith(u'+') || s.startsWith(u'-')) {
        sign = s.left(1);
        s.remove(0, 1);
    }
    // Grouping stops at the decimal separator or at the exponent, whichever comes first; "1E5" has
    // no separator, so the end is the 'E' at 1.
    int end = s.indexOf(DecimalSeparator);
    const int exponent = s.indexOf(u'E', 0, Qt::CaseInsensitive);
    if (end < 0 || (exponent >= 0 && exponent < end))
        end = exponent;
    if (end < 0)
        end = s.size();
    // Separators go in from the right, every three digits. "-1234567,89" with '.' as thousand
    // separator: end 7, inserts at 4 and then at 1, giving "-1.234.567,89". The loop stops at 0,
    // so "123" gets no leading separator.
    if (thousands)
        for (int at = end - 3; at > 0; at -= 3)
            s.insert(at, ThousandSeparator);
    return sign + s;
}

bool IsValidFloatText(const QString &text, double &value)
{
    // Only signs, digits, E and the decimal separator pass; a thousand separator makes the text
    // invalid.
    for (QChar c : text) {
        const bool ok = c == u'+' || c == u'-' || (c >= u'0' && c <= u'9') || c == u'E' || c == u'e'
                     || c == DecimalSeparator;
        if (!ok)
            return false;
    }
    // Only the first 63 characters are parsed; value is set on success.
    return parseNumber(text.left(63), value);
}

// --- TCustomNumEdit --------------------------------------------------------

TCustomNumEdit::TCustomNumEdit(QWidget *parent) : TCustomComboEdit(parent)
{
    m_displayFormat = DefaultDisplayFormat();
    TCustomComboEdit::SetAlignment(Qt::AlignLeft); // the text is typed left-aligned
    SetDefaultGlyphCount(2);
    // Puts the text of the initial value into the edit.
    DataChanged();
    SetGlyphKind(gkDefault);
    SetButtonWidth(20);
}

TCustomNumEdit::~TCustomNumEdit() = default;

void TCustomNumEdit::beep() const
{
    if (m_beepOnError)
        QApplication::beep();
}

QPixmap TCustomNumEdit::GetDefaultBitmap() const
{
    // Built once, on the first call, and shared by every edit; each call converts it to a new
    // pixmap.
    static const QImage glyph = calculatorGlyph();
    return QPixmap::fromImage(glyph);
}

// ---- value and text

double TCustomNumEdit::Value() const
{
    // Though const, each call rereads the edit text into m_value; any error while reading makes
    // the value MinValue.
    try {
        ReadValueFromText();
    } catch (...) {
        m_value = m_minValue;
    }
    return m_value;
}

void TCustomNumEdit::SetValue(double value)
{
    // Clamps without raising, then rewrites the text, so an out-of-range value shows as its bound.
    m_value = CheckValue(value, false);
    DataChanged();
    update();
}

void TCustomNumEdit::SetText(const QString &text)
{
    // A text that is not a number makes toNumber raise before m_value changes.
    m_value = CheckValue(toNumber(TextToValText(text)), false);
    DataChanged();
    update();
}

void TCustomNumEdit::Clear()
{
    // Empty text normalises to "0", so Clear sets 0, clamped to the range.
    SetText(QString());
}

void TCustomNumEdit::Reset()
{
    // Discards edits: the text of the stored value replaces what was typed.
    DataChanged();
    selectAll();
}

QString TCustomNumEdit::EditText(double value) const
{
    // With ZeroEmpty, 0 is shown as empty text, which TextToValText reads back as "0".
    if (value == 0 && m_zeroEmpty)
        return QString();
    QString format = QStringLiteral("0");
    // DecimalPlaces 2 gives format "0.##"; with 0 places the format is "0".
    if (m_decimalPlaces > 0)
        format += u'.' + QString(m_decimalPlaces, u'#');
    return FormatFloat(format, value);
}

void TCustomNumEdit::DataChanged()
{
    setText(EditText(m_value));
}

void TCustomNumEdit::ReadValueFromText() const
{
    m_value = CheckValue(toNumber(TextToValText(text())), false);
}

void TCustomNumEdit::CheckRangeOnExit() const
{
    if (m_checkOnExit)
        CheckValue(toNumber(TextToValText(text())), true);
}

double TCustomNumEdit::CheckValue(double value, bool raiseOnError) const
{
    double result = value;
    // Equal bounds mean no limit.
    if (m_maxValue == m_minValue)
        return result;
    if (m_minValue < m_maxValue) {
        if (value < m_minValue)
            result = m_minValue;
        else if (value > m_maxValue)
            result = m_maxValue;
    } else if (m_maxValue == 0) {
        if (value < m_minValue)
            result = m_minValue;
    } else if (m_minValue == 0) {
        if (value > m_maxValue)
            result = m_maxValue;
    }
    // Raises only when clamping changed the value; the bounds in the message have DecimalPlaces
    // decimals.
    if (raiseOnError && result != value) {
        const auto bound = [this](double x) {
            return FloatToStrF(x, TFloatFormat::ffFixed, 18, m_decimalPlaces);
        };
        throw platform::Error(
            QStringLiteral("Value must be between %1 and %2").arg(bound(m_minValue), bound(m_maxValue)));
    }
    return result;
}

// ---- properties

void TCustomNumEdit::SetMinValue(double value)
{
    if (value == m_minValue)
        return;
    m_minValue = value;
    // SetValue clamps the stored value to the new range and rewrites the text.
    SetValue(m_value);
}

void TCustomNumEdit::SetMaxValue(double value)
{
    if (value == m_maxValue)
        return;
    m_maxValue = value;
    SetValue(m_value);
}

void TCustomNumEdit::SetDecimalPlaces(int value)
{
    // Negative counts become 0.
    value = qMax(0, value);
    if (value == m_decimalPlaces)
        return;
    m_decimalPlaces = value;
    DataChanged();
    update();
}

void TCustomNumEdit::SetDisplayFormat(const QString &format)
{
    if (format == m_displayFormat)
        return;
    m_displayFormat = format;
    update();
    DataChanged();
}

QString TCustomNumEdit::DefaultDisplayFormat() const
{
    return QStringLiteral(",0.##");
}

void TCustomNumEdit::SetAlignment(Qt::Alignment alignment)
{
    // Only the horizontal bits are kept. Unfocused painting always uses this alignment; the typed
    // text uses it only when FormatOnEditing.
    m_displayAlignment = alignment & Qt::AlignHorizontal_Mask;
    if (m_formatOnEditing)
        TCustomComboEdit::SetAlignment(m_displayAlignment);
    update();
}

void TCustomNumEdit::SetBeepOnError(bool value)
{
    m_beepOnError = value;
    UpdatePopup();
}

void TCustomNumEdit::SetZeroEmpty(bool value)
{
    m_zeroEmpty = value;
    DataChanged();
}

void TCustomNumEdit::SetFormatOnEditing(bool value)
{
    if (value == m_formatOnEditing)
        return;
    m_formatOnEditing = value;
    TCustomComboEdit::SetAlignment(value ? m_displayAlignment : Qt::AlignLeft);
    // While focused, switching formatting on regroups the text now. Switching it off reads the
    // value, falling back to MinValue, and rewrites the plain number.
    if (m_focused) {
        if (value) {
            ReformatEditText();
        } else {
            try {
                ReadValueFromText();
            } catch (const platform::Error &) {
                m_value = m_minValue;
            }
            DataChanged();
        }
    }
}

// ---- display

QString TCustomNumEdit::GetDisplayText() const
{
    const double value = Value();
    // An empty DisplayFormat shows FloatToStr's text.
    return m_displayFormat.isEmpty() ? FloatToStr(value) : FormatFloat(m_displayFormat, value);
}

QString TCustomNumEdit::ShownText() const
{
    // The popup's text wins while it is visible, then the edit's own text while it is being
    // edited, then the formatted value.
    if (PopupVisible() && Popup())
        return Popup()->GetPopupText();
    if (showsOwnText())
        return text();
    return GetDisplayText();
}

bool TCustomNumEdit::showsOwnText() const
{
    // Entered and still the window's focus control (also while another
    // window is active).
    return m_focused && !PopupVisible() && window()->focusWidget() == this;
}

void TCustomNumEdit::paintEvent(QPaintEvent *event)
{
    // While editing, the line edit paints itself. Otherwise only its panel is drawn and the
    // formatted text is painted over it, so the edit's own text is not shown.
    if (showsOwnText()) {
        TCustomComboEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    PaintComboEdit(painter, ShownText(), m_displayAlignment);
}

// ---- typing

bool TCustomNumEdit::IsValidChar(QChar key) const
{
    // Tests the text as it would be after the key: normalised, with decimals counted between the
    // separator and any exponent. With DecimalPlaces 2, typing '4' after "1,23" gives three
    // decimals and is refused.
    QString s = textWith(QString(key));
    s = TextToValText(s);
    const int separator = s.indexOf(DecimalSeparator);
    if (separator >= 0) {
        const int exponent = s.indexOf(u'E', separator, Qt::CaseInsensitive);
        const int decimals = (exponent >= 0 ? exponent : s.size()) - separator - 1;
        if (decimals > m_decimalPlaces)
            return false;
    }
    double value = 0;
    if (!IsValidFloatText(s, value))
        return false;
    // A range of non-negative values refuses negatives; a lone "-" reads as -0, which is not below
    // 0, so it can be typed.
    if (m_minValue >= 0 && m_maxValue > 0 && value < 0)
        return false;
    return true;
}

QString TCustomNumEdit::textWith(const QString &fragment, int position) const
{
    QString s = text();
    // A position of 0 or more inserts there, clamped to the text and ignoring the selection;
    // otherwise the fragment replaces the selection or goes in at the cursor.
    if (position >= 0)
        return s.insert(qBound(0, position, int(s.size())), fragment);
    if (hasSelectedText()) {
        const int start = selectionStart();
        return s.remove(start, selectedText().size()).insert(start, fragment);
    }
    return s.insert(cursorPosition(), fragment);
}

void TCustomNumEdit::keyPressEvent(QKeyEvent *event)
{
    QChar key = calc::KeyChar(event);

    // While the calculator shows, its keys go to it.
    if (PopupVisible() && !key.isNull()) {
        const QChar upper = key.toUpper();
        // The thousand separator never goes to the popup, even when it is a listed key such as
        // ','.
        const bool forPopup = (QStringLiteral("%*+,-./0123456789=CQR_").contains(upper) || upper == DecimalSeparator
                               || upper == calc::Backspace || upper == calc::Enter || upper == calc::CtrlC
                               || upper == calc::CtrlV)
                              && upper != ThousandSeparator;
        if (forPopup) {
            PopupKeyPress(key);
            event->accept();
            return;
        }
    }

    // A printable character typed without Ctrl, Alt or Meta.
    const bool typed = !key.isNull() && key.unicode() >= 32
                       && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (typed && !isReadOnly()) {
        // Either '.' or ',' types the decimal separator, unless that key is the thousand
        // separator.
        if ((key == u',' || key == u'.') && key != ThousandSeparator)
            key = DecimalSeparator;
        if (!IsValidChar(key)) {
            beep();
            event->accept();
            return;
        }
        if (event->text() != QString(key)) {
            // The keypad's decimal key or a separator typed as the other one.
            QKeyEvent decimal(event->type(), event->key(), event->modifiers(), QString(key), event->isAutoRepeat(),
                              ushort(event->count()));
            TCustomComboEdit::keyPressEvent(&decimal);
            event->setAccepted(decimal.isAccepted());
            return;
        }
        TCustomComboEdit::keyPressEvent(event);
        return;
    }

    if (event->key() == Qt::Key_Escape && !PopupVisible() && event->modifiers() == Qt::NoModifier) {
        TCustomComboEdit::keyPressEvent(event); // the window's cancel button acts
        Reset();                                // and the text of the stored value comes back
        return;
    }
    TCustomComboEdit::keyPressEvent(event);
}

void TCustomNumEdit::ReformatEditText()
{
    if (!m_formatOnEditing)
        return;
    // Keeps Change, which setText triggers, from reformatting again.
    FlagScope formatting(m_formatting);
    QString s = text();
    const int oldLength = s.size();
    const int oldCursor = cursorPosition();
    // Empty text and a lone "-" stay as typed so the user can keep typing.
    if (!s.isEmpty() && s != u"-")
        s = TextToValText(s);
    // Thousands are grouped only when DisplayFormat contains ','.
    s = FormatFloatStr(s, m_displayFormat.contains(u','));
    setText(s);
    if (hasFocus())
        setCursorPosition(qBound(0, oldCursor + int(s.size()) - oldLength, int(s.size())));
}

void TCustomNumEdit::Change()
{
    if (m_formatting)
        return;
    if (m_formatOnEditing && m_focused)
        ReformatEditText();
    TCustomComboEdit::Change();
}

// ---- paste and drops

bool TCustomNumEdit::acceptsText(const QString &candidate) const
{
    double value = 0;
    // Accepts text that normalises to a number, including a bare separator.
    return parseNumber(TextToValText(candidate), value);
}

std::optional<QString> TCustomNumEdit::pastedFragment(const QString &pasted, int position) const
{
    // Read as the rule for amounts from outside reads it (a "." that cannot
    // group thousands is the decimal comma, as typed), and only when the
    // edit's text then stays a number.
    const std::optional<QString> fragment = platform::ReadableNumberText(pasted);
    // The fragment is refused when the whole text, with the fragment inserted where it would go,
    // does not read as a number.
    if (!fragment || !acceptsText(textWith(*fragment, position)))
        return std::nullopt;
    return fragment;
}

bool TCustomNumEdit::insertChecked(const QString &pasted)
{
    if (isReadOnly())
        return false;
    const QString old = text();
    const std::optional<QString> fragment = pastedFragment(pasted);
    if (!fragment) {
        beep();
        return false;
    }
    // When the result carries more decimals than the display keeps, the whole text is replaced by
    // its rounded form.
    if (const QString rounded = roundedText(textWith(*fragment)); !rounded.isNull()) {
        selectAll();
        insert(rounded);
    } else {
        insert(*fragment);
    }
    // A text that fails to read restores the old text, selected, with a beep.
    try {
        ReadValueFromText();
    } catch (const platform::Error &) {
        setText(old);
        selectAll();
        beep();
        return false;
    }
    return true;
}

QString TCustomNumEdit::roundedText(const QString &candidate) const
{
    // A pasted or dropped number keeps the decimals typing allows: more are
    // rounded as the display rounds them, so the value read is the one shown.
    double value = 0;
    // A null string means nothing to round or text that cannot be read.
    if (!parseNumber(TextToValText(candidate), value))
        return QString();
    const QString rounded = EditText(value);
    double kept = 0;
    // With DecimalPlaces 2, "3.14159" gives "3.14", whose value differs, so "3.14" is returned;
    // "2.5" reads back unchanged and gives a null string.
    if (!parseNumber(TextToValText(rounded), kept) || kept == value)
        return QString();
    return rounded;
}

void TCustomNumEdit::PasteFromClipboard()
{
    insertChecked(QApplication::clipboard()->text());
}

void TCustomNumEdit::dragEnterEvent(QDragEnterEvent *event)
{
    TCustomComboEdit::dragEnterEvent(event);
    // Foreign text that would not leave a number is refused while the drag is over the edit; drags
    // from the edit itself pass.
    if (event->source() != this && event->mimeData()->hasText()
        && !pastedFragment(event->mimeData()->text(), cursorPositionAt(event->position().toPoint())))
        event->ignore();
}

void TCustomNumEdit::dragMoveEvent(QDragMoveEvent *event)
{
    TCustomComboEdit::dragMoveEvent(event);
    if (event->source() != this && event->mimeData()->hasText()
        && !pastedFragment(event->mimeData()->text(), cursorPositionAt(event->position().toPoint())))
        event->ignore();
}

void TCustomNumEdit::dropEvent(QDropEvent *event)
{
    if (isReadOnly() || !event->mimeData()->hasText()) {
        TCustomComboEdit::dropEvent(event);
        return;
    }
    const QString old = text();
    if (event->source() == this) {
        // A move inside the edit is checked once done.
        TCustomComboEdit::dropEvent(event);
    } else {
        // From elsewhere: the text goes in as a paste would.
        const std::optional<QString> fragment =
            pastedFragment(event->mimeData()->text(), cursorPositionAt(event->position().toPoint()));
        if (!fragment) {
            event->ignore();
            beep();
            return;
        }
        QMimeData readable;
        readable.setText(*fragment);
        // The drop is dispatched again with the readable fragment as its text; its action and
        // acceptance are copied back to the original event.
        QDropEvent drop(event->position(), event->possibleActions(), &readable, event->buttons(),
                        event->modifiers(), event->type());
        TCustomComboEdit::dropEvent(&drop);
        event->setDropAction(drop.dropAction());
        event->setAccepted(drop.isAccepted());
    }
    // After either kind of drop, the text is rounded and read; failure restores the old text.
    try {
        if (const QString rounded = roundedText(text()); !rounded.isNull())
            setText(rounded);
        ReadValueFromText();
    } catch (const platform::Error &) {
        setText(old);
        selectAll();
        beep();
    }
}

void TCustomNumEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // The middle button pastes the selection of other programs, with the
    // same check as any paste.
    if (event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
        // A read-only edit swallows the middle click without pasting.
        if (!isReadOnly()) {
            deselect();
            setCursorPosition(cursorPositionAt(event->position().toPoint()));
            insertChecked(QApplication::clipboard()->text(QClipboard::Selection));
        }
        event->accept();
        return;
    }
    TCustomComboEdit::mouseReleaseEvent(event);
}

// ---- focus

void TCustomNumEdit::focusInEvent(QFocusEvent *event)
{
    m_exitRefused = false;
    if (!m_focused) {
        // Entering: the plain number replaces the formatted display.
        m_focused = true;
        {
            // Keeps Change from reformatting while DataChanged puts in the plain number; the
            // grouping is done after this scope ends.
            FlagScope formatting(m_formatting);
            try {
                // A read failure is ignored, and the stored value is kept.
                ReadValueFromText(); // a text put in by code, not yet read
            } catch (const platform::Error &) {
            }
            DataChanged();
        }
        ReformatEditText();
        update();
    }
    TCustomComboEdit::focusInEvent(event);
}

void TCustomNumEdit::focusOutEvent(QFocusEvent *event)
{
    TCustomComboEdit::focusOutEvent(event);
    // m_exiting keeps a focus change made during exitControl from running it again.
    if (!m_focused || m_exiting)
        return;
    // Switching windows, a menu or a popup is not leaving the control.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    QWidget *now = QApplication::focusWidget();
    // Focus staying here, going to another window or into the popup does not leave the control.
    if (now == this || (now && now->window() != window()) || (now && Popup() && Popup()->isAncestorOf(now)))
        return;
    exitControl();
}

void TCustomNumEdit::exitControl()
{
    FlagScope exiting(m_exiting);
    m_exitRefused = false;
    // With CheckOnExit, an out-of-range text raises; ReadValueFromText raises only for text that
    // is not a number.
    try {
        CheckRangeOnExit();
        ReadValueFromText();
    } catch (const platform::Error &error) {
        // The focus comes back to the text, all selected, once the focus
        // change is over; then the error goes to the application's handler,
        // which shows it.
        selectAll();
        m_exitRefused = true;
        const QString message = error.message();
        // Queued so that it runs after the current focus change; the error is then raised from the
        // event loop.
        QMetaObject::invokeMethod(
            this,
            [this, message] {
                if (isVisible() && isEnabled())
                    setFocus(Qt::OtherFocusReason);
                selectAll();
                throw platform::Error(message);
            },
            Qt::QueuedConnection);
        return;
    }
    // The control counts as left only when the checks passed; then the cursor goes to the start
    // and exited is emitted.
    m_focused = false;
    setCursorPosition(0);
    update();
    emit exited();
}

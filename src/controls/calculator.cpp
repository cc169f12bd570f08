/*
 * The calculator engine and its key grid. Every key reaches CalcKey as one character: clicks map a
 * button's Tag through KeyString(), and keyboard presses go KeyChar, then CalcKeyPress, then
 * FindButton, which clicks the matching button. The panel keeps the display text, a status (new
 * number, entering, error), the pending operator with its left operand, and a flag for a computed
 * or pasted right operand. operatorKey applies the pending operator whenever an operand was given.
 * setText emits displayChanged only on a real change, and '=', '%' and Enter emit result.
 */
#include "controls/calculator.h"

#include "platform/text/amount_text.h"
#include "platform/text/format.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QtMath>

using platform::DecimalSeparator;
using calc::Backspace;
using calc::Escape;

namespace {

// kind is the 1-based index into TCalcButton::KeyString(); left and top are pixel positions inside
// the panel.
struct KeyPlace {
    int kind;
    int left;
    int top;
};

// The keys of the grid, row by row: 7 8 9 /, 4 5 6 *, 1 2 3 -, 0 , +/- +,
// C <- = (the '=' key two columns wide). Square root, percent and 1/x have
// no key; the keyboard reaches them.
constexpr KeyPlace kPlaces[] = {
    {8, 6, 6},   {9, 29, 6},   {10, 52, 6},  {13, 75, 6},
    {5, 6, 29},  {6, 29, 29},  {7, 52, 29},  {14, 75, 29},
    {2, 6, 52},  {3, 29, 52},  {4, 52, 52},  {15, 75, 52},
    {1, 6, 75},  {12, 29, 75}, {11, 52, 75}, {16, 75, 75},
    {22, 6, 98}, {21, 29, 98}, {20, 52, 98},
};

// Keys are 21 pixels on a 23-pixel pitch. The wide '=' key is 21 + 2 + 21 = 44, so it fills two
// columns and the gap between them.
constexpr int kKeySize = 21;
constexpr int kWideKey = 44;

QString caption(int kind)
{
    // Kinds 1..10 are the digits: kind 1 gives "0" and kind 10 gives "9".
    if (kind <= 10)
        return QString::number(kind - 1);
    switch (kind) {
    case 11: return QString(QChar(0xB1)); // plus-minus sign
    case 12: return QString(DecimalSeparator);
    case 13: return QStringLiteral("/");
    case 14: return QStringLiteral("*");
    case 15: return QStringLiteral("-");
    case 16: return QStringLiteral("+");
    case 17: return QStringLiteral("sqrt");
    case 18: return QStringLiteral("%");
    case 19: return QStringLiteral("1/x");
    case 20: return QStringLiteral("=");
    case 21: return QStringLiteral("<-");
    // Kind 22 and any unknown kind show "C".
    default: return QStringLiteral("C");
    }
}

QColor textColor(int kind)
{
    if ((kind >= 13 && kind <= 16) || kind == 20)
        return QColor(128, 0, 128); // operators: purple
    if (kind == 21 || kind == 22)
        return QColor(128, 0, 0); // editing keys: maroon
    if (kind >= 17 && kind <= 19)
        return QColor(0, 0, 128); // functions: navy
    // Digits, the sign key and the separator keep the palette's normal button text colour.
    return QApplication::palette().color(QPalette::ButtonText);
}

bool isOperator(QChar key)
{
    // Enter counts as an operator so that it computes a result just as '=' does.
    return key == u'+' || key == u'-' || key == u'*' || key == u'/' || key == u'='
        || key == u'%' || key == calc::Enter;
}

} // namespace

QChar calc::KeyChar(const QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Enter, Backspace and Esc are checked before the modifiers, so Ctrl+Enter still gives Enter.
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Enter;
    case Qt::Key_Backspace:
        return Backspace;
    case Qt::Key_Escape:
        return Escape;
    default:
        break;
    }
    if (mods & Qt::ControlModifier) {
        if (key == Qt::Key_C)
            return CtrlC;
        if (key == Qt::Key_V)
            return CtrlV;
        // Any other Ctrl combination means nothing to the calculator, and the event goes on to the
        // default handler.
        return {};
    }
    if ((mods & Qt::KeypadModifier) && (key == Qt::Key_Period || key == Qt::Key_Comma))
        return DecimalSeparator;
    const QString text = event->text();
    // Any other single printable character goes through unchanged. CalcKey then ignores the ones
    // it has no use for.
    if (text.size() == 1 && text.at(0).isPrint())
        return text.at(0);
    return {};
}

QFont CalculatorFont()
{
    QFont font = QApplication::font("QMessageBox");
    font.setBold(true);
    return font;
}

// --- TCalcButton -----------------------------------------------------------

TCalcButton::TCalcButton(int kind, QWidget *parent) : TExSpeedButton(parent), m_kind(kind)
{
    SetCaption(caption(kind));
    // NoFocus means a click on a key never takes the focus away from the panel or the edit.
    setFocusPolicy(Qt::NoFocus);
    SetStyle(bsNew);
    QPalette pal = palette();
    pal.setColor(QPalette::ButtonText, textColor(kind));
    setPalette(pal);
}

QString TCalcButton::KeyString()
{
    // The index of a character in this string is the Tag of its button, which is kind - 1. For
    // example, 'Q' sits at index 16, which is kind 17, the "sqrt" caption.
    return QStringLiteral("0123456789_./*-+Q%R=") + QString(Backspace) + QStringLiteral("C");
}

// --- TCalculatorPanel ------------------------------------------------------

TCalculatorPanel::TCalculatorPanel(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setFont(CalculatorFont());
    setFocusPolicy(Qt::StrongFocus);
    // 98 by 124 is the extent of the grid: the last key ends at 75 + 21 = 96 across and 98 + 21 =
    // 119 down.
    resize(98, 124);
    for (const KeyPlace &place : kPlaces) {
        auto *button = new TCalcButton(place.kind, this);
        button->setObjectName(QStringLiteral("CalcKey%1").arg(place.kind));
        button->setGeometry(place.left, place.top, place.kind == 20 ? kWideKey : kKeySize, kKeySize);
        // The key is captured per button, so one slot serves the whole grid.
        connect(button, &QToolButton::clicked, this, [this, button] { BtnClick(button); });
        m_buttons.append(button);
    }
}

void TCalculatorPanel::SetPrecision(int precision)
{
    // Values below 2 are raised to 2. For example, SetPrecision(0) gives 2.
    m_precision = qMax(2, precision);
}

void TCalculatorPanel::beep() const
{
    if (m_beepOnError)
        QApplication::beep();
}

void TCalculatorPanel::setText(const QString &text)
{
    // Skipping equal texts keeps displayChanged to one emission per visible change.
    if (text == m_text)
        return;
    m_text = text;
    emit displayChanged();
}

void TCalculatorPanel::SetDisplay(double x)
{
    // An overflow (or any result that is not a number) is an error of the
    // calculation, not a text to show and read back.
    if (!qIsFinite(x)) {
        Error();
        return;
    }
    if (x == 0)
        x = 0; // no "-0"
    // With precision 15, 1/3 shows as 15 significant digits; very large or small values come out
    // in exponent form, which has an 'E'.
    setText(FloatToStrF(x, TFloatFormat::ffGeneral, qMax(2, m_precision), 0));
}

double TCalculatorPanel::GetDisplay() const
{
    if (m_status == csError)
        return 0;
    QString text = m_text.trimmed();
    // A number being typed may end in the separator ("5,"): it reads as 5.
    if (text.endsWith(DecimalSeparator))
        text.chop(1);
    // A lone "-" or an empty text reads as 0 rather than going to StrToFloat.
    if (text.isEmpty() || text == u'-')
        return 0;
    return StrToFloat(text);
}

void TCalculatorPanel::CheckFirst()
{
    // Only the first digit or separator after an operator or a result resets the display, so
    // typing "12" after "+" shows "12" and not "512".
    if (m_status == csFirst) {
        m_status = csValid;
        m_suppliedOperand = false;
        setText(QStringLiteral("0"));
    }
}

void TCalculatorPanel::Clear()
{
    m_status = csFirst;
    m_suppliedOperand = false;
    SetDisplay(0);
    // '=' as the pending operator means the next operator key combines nothing.
    m_operator = u'=';
}

void TCalculatorPanel::Error()
{
    m_status = csError;
    m_suppliedOperand = false;
    setText(QStringLiteral("Error"));
    beep();
}

void TCalculatorPanel::CalcKey(QChar key)
{
    // Lower-case 'c', 'q' and 'r' act as their upper-case keys.
    key = key.toUpper();
    // In the error state only 'C' gets through; Esc still clears from the keyboard because
    // FindButton turns it into a click on the C key.
    if (m_status == csError && key != u'C')
        return;

    if (key == u',' || key == u'.' || key == DecimalSeparator) {
        CheckFirst();
        // A second separator in the same number is ignored.
        if (!m_text.contains(DecimalSeparator))
            setText(m_text + DecimalSeparator);
        return;
    }

    if (key == u'R' || key == u'Q') {
        // The status is set to new number before the result is shown, so the next digit starts a
        // fresh number.
        m_status = csFirst;
        const double x = GetDisplay();
        if (key == u'R') {
            if (x == 0)
                Error();
            else
                SetDisplay(1 / x);
        } else {
            if (x < 0)
                Error();
            else
                SetDisplay(std::sqrt(x));
        }
        // The result is the operand of a pending operation: 9 + sqrt 4 = 11.
        m_suppliedOperand = m_status != csError;
        return;
    }

    // The sign change reformats the display through SetDisplay and leaves the status and the
    // pending operation as they are.
    if (key == u'_') {
        SetDisplay(-GetDisplay());
        return;
    }

    if (key >= u'0' && key <= u'9') {
        CheckFirst();
        QString text = m_text == u"0" ? QString() : m_text;
        // The limit counts characters, separator included, plus one for a minus sign. With
        // precision 2, "1" can become "12" but "12" beeps; "-1" can still become "-12".
        const int limit = qMax(2, m_precision) + (text.contains(u'-') ? 1 : 0);
        // A displayed exponent form ("1E20") takes no more digits.
        if (!text.contains(u'E') && text.size() < limit)
            setText(text + key);
        else
            beep();
        return;
    }

    if (key == Backspace) {
        CheckFirst();
        // Deleting the last digit, or the digit after a lone minus ("-7"), leaves "0" rather than
        // an empty text or "-".
        if (m_text.size() == 1 || (m_text.size() == 2 && m_text.startsWith(u'-')))
            setText(QStringLiteral("0"));
        else
            setText(m_text.left(m_text.size() - 1));
        return;
    }

    if (key == u'C' || key == Escape) {
        Clear();
        return;
    }
    if (key == calc::CtrlC) {
        CopyDisplay();
        return;
    }
    if (key == calc::CtrlV) {
        PasteDisplay();
        return;
    }
    if (isOperator(key))
        operatorKey(key);
}

void TCalculatorPanel::operatorKey(QChar key)
{
    // When no operand was given since the last operator ("5 + *"), nothing is computed; only the
    // pending operator changes, so "5 + * 3 =" gives 15.
    if (m_status == csValid || m_suppliedOperand) {
        m_status = csFirst;
        m_suppliedOperand = false;
        double r = GetDisplay();
        if (key == u'%') {
            // After + or -, the percent is taken of the left operand: 200 + 10 % gives r = 20 and
            // shows 220.
            if (m_operator == u'+' || m_operator == u'-')
                r = m_operand * r / 100;
            else if (m_operator == u'*' || m_operator == u'/')
                r = r / 100;
        }
        // Operators chain: in 2 + 3 *, the '*' first shows 5, which becomes the left operand of
        // the multiplication.
        if (m_operator == u'+')
            SetDisplay(m_operand + r);
        else if (m_operator == u'-')
            SetDisplay(m_operand - r);
        else if (m_operator == u'*')
            SetDisplay(m_operand * r);
        else if (m_operator == u'/') {
            if (r == 0)
                Error();
            else
                SetDisplay(m_operand / r);
        }
    }
    m_operator = key;
    // After an error, GetDisplay gives 0, so the operand becomes 0.
    m_operand = GetDisplay();
    // result is emitted even after an error; whoever listens checks Status().
    if (key == calc::Enter || key == u'%' || key == u'=')
        emit result();
}

TCalcButton *TCalculatorPanel::FindButton(QChar key) const
{
    // The comma, the period and the locale separator all map to the '.' key, Enter to '=' and Esc
    // to 'C', so they click the same buttons.
    if (key == u',' || key == u'.' || key == DecimalSeparator)
        key = u'.';
    else if (key == calc::Enter)
        key = u'=';
    else if (key == Escape)
        key = u'C';
    const int tag = TCalcButton::KeyString().indexOf(key.toUpper());
    // Characters that are not in KeyString() have no key. 'Q', '%' and 'R' are in it, but their
    // kinds have no button in the grid, so the loop below finds none for them either.
    if (tag < 0)
        return nullptr;
    for (TCalcButton *button : m_buttons)
        if (button->Tag() == tag)
            return button;
    return nullptr;
}

void TCalculatorPanel::BtnClick(TCalcButton *button)
{
    CalcKey(TCalcButton::KeyString().at(button->Tag()));
}

void TCalculatorPanel::CalcKeyPress(QChar key)
{
    // A disabled or missing key does not block the character: it goes straight to the engine.
    if (TCalcButton *button = FindButton(key); button && button->isEnabled())
        button->click(); // shows the key pressed, then BtnClick
    else
        CalcKey(key);
}

void TCalculatorPanel::CopyDisplay()
{
    // The text is copied as shown, "Error" included.
    QApplication::clipboard()->setText(m_text);
}

void TCalculatorPanel::PasteDisplay()
{
    const QString clip = QApplication::clipboard()->text();
    // A clipboard with no text changes nothing.
    if (clip.isNull())
        return;
    QString text = clip;
    text.remove(QString::fromUtf16(platform::CurrencyString));
    // Read as every amount pasted into the numeric edits is.
    double value = 0;
    // When the number reads, the flag makes the next operator take the pasted value as its right
    // operand even though the status is unchanged.
    if (platform::TryStrToAmount(text, value) && qIsFinite(value)) {
        SetDisplay(value);
        m_suppliedOperand = m_status != csError;
    } else {
        // Unreadable text shows "0" and leaves the status as it was.
        setText(QStringLiteral("0"));
    }
}

void TCalculatorPanel::keyPressEvent(QKeyEvent *event)
{
    const QChar key = calc::KeyChar(event);
    // A null character passes the event on, so Tab and other navigation keys keep working.
    if (key.isNull()) {
        QFrame::keyPressEvent(event);
        return;
    }
    CalcKeyPress(key);
    event->accept();
}

// --- TLocCalculator --------------------------------------------------------

TLocCalculator::TLocCalculator(QWidget *parent) : TCalculatorPanel(parent)
{
    // Never takes the focus from the edit below it; its keys still click.
    setFocusPolicy(Qt::NoFocus);
    // The drop-down gets a one-pixel raised panel border of its own.
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    // The drop-down is not drawn 3-D: its keys take the old flat style.
    for (TCalcButton *button : Buttons())
        button->SetStyle(bsWin31);
}

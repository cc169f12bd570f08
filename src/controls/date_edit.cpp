/*
 * Implements a masked date edit and its popup month calendar. The edit's shown text is the only
 * store of the date: Date() parses it with the current format, and SetDate writes a formatted date
 * back or empties it. The calendar popup is loaded from the text by SetPopupValue and returns its
 * date through AcceptPopup and AcceptValue. While the popup is visible, the edit's keyPressEvent
 * forwards navigation keys to it. UpdateMask must run before the edit is used, as TDateEdit's
 * constructor does, because the base constructor leaves the mask empty. Settings such as start of
 * week, weekends and hints are stored on the edit and pushed to the popup each time one changes.
 */
#include "controls/date_edit.h"

#include "controls/ex_calendar.h"
#include "controls/select_date_dlg.h"
#include "controls/timer_speed_button.h"
#include "platform/text/error.h"
#include "platform/text/format.h"
#include "platform/ui/mask_edit.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPainter>

namespace {

// A panel that keeps the mouse presses and releases made on it: they must
// not reach the popup, whose own release closes it.
class MousePanel : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
};

// The popup's title: keeps its mouse events and goes to today on a double click.
class PopupTitleLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onDoubleClick;

protected:
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        event->accept();
        if (onDoubleClick)
            onDoubleClick();
    }
};

// The framework's mask "!99/99/9999;1; " as a Qt input mask "99/99/9999; ".
QString qtInputMask(const QString &editMask)
{
    const QStringList parts = editMask.split(u';');
    QString mask = parts.value(0);
    if (mask.startsWith(u'!'))
        mask.remove(0, 1);
    // The third field is the blank character, and an empty one becomes '_'. For example,
    // "!99/99/9999;1; " splits into "!99/99/9999", "1" and " ", which gives "99/99/9999; ". The
    // second field is not used.
    const QString blank = parts.value(2);
    return mask + u';' + (blank.isEmpty() ? QChar(u'_') : blank.at(0));
}

// A small calendar page, 14 by 12: normal and disabled side by side.
QImage dateEditGlyph()
{
    // Two 14-pixel pages side by side: the normal page at x 0 and a greyed page at x 14.
    QImage image(28, 12, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    auto page = [&](int x, const QColor &ink, const QColor &header, const QColor &paper) {
        painter.fillRect(QRect(x + 1, 1, 12, 10), paper);
        painter.fillRect(QRect(x + 1, 1, 12, 3), header);
        painter.setPen(ink);
        painter.drawRect(QRect(x + 1, 1, 11, 10));
        // Two rows of four dots with an extra gap after the second column: the x offsets are 3, 5,
        // 8 and 10 from the page's left edge.
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 4; ++col)
                painter.fillRect(QRect(x + 3 + col * 2 + (col > 1 ? 1 : 0), 6 + row * 2, 1, 1), ink);
    };
    page(0, QColor(0, 0, 0), QColor(0, 0, 128), Qt::white);
    page(14, QColor(128, 128, 128), QColor(160, 160, 160), QColor(224, 224, 224));
    painter.end();
    return image;
}

} // namespace

// ---------------------------------------------------------------- popup calendar

TPopupCalendar::TPopupCalendar(QWidget *editor) : TPopupWindow(editor)
{
    setObjectName(QStringLiteral("PopupCalendar"));
    resize(187, 124);

    auto *back = new MousePanel(this);
    back->setObjectName(QStringLiteral("BackPanel"));
    back->setGeometry(contentsRect());

    // The title bar is 4 pixels narrower than the back panel, and the buttons are placed from its
    // right edge.
    const int titleWidth = back->width() - 4;
    auto *titlePanel = new MousePanel(back);
    titlePanel->setGeometry(0, 0, titleWidth, 18);

    // Index i is also passed as TCalendarNavButton(i), and the connects below look up the buttons
    // by cnPrevYear..cnNextYear, so both arrays must follow that enum's order.
    const int positions[4] = {-1, 12, titleWidth - 26, titleWidth - 13};
    const char *names[4] = {"PrevYearBtn", "PrevMonthBtn", "NextMonthBtn", "NextYearBtn"};
    for (int i = 0; i < 4; ++i) {
        auto *button = new TExTimerSpeedButton(titlePanel);
        button->setObjectName(QLatin1String(names[i]));
        button->setGeometry(positions[i], -1, 14, 14);
        button->SetGlyph(CalendarNavGlyph(TCalendarNavButton(i)));
        button->setToolTip(CalendarNavHint(TCalendarNavButton(i)));
        m_buttons[i] = button;
    }
    auto *title = new PopupTitleLabel(titlePanel);
    title->setObjectName(QStringLiteral("TitleLabel"));
    // Starts at 29 and is 58 narrower than the bar, leaving 29 pixels on each side for the pairs
    // of 14-pixel buttons.
    title->setGeometry(29, 1, titleWidth - 58, 14);
    title->setAlignment(Qt::AlignCenter);
    m_title = title;

    m_calendar = new TLocCalendar(back);
    m_calendar->setObjectName(QStringLiteral("Calendar"));
    // The grid fills the back panel below the 18-pixel title bar.
    m_calendar->setGeometry(0, 18, back->width(), back->height() - 18);

    connect(m_buttons[cnPrevYear], &QAbstractButton::clicked, m_calendar, &TExCalendar::PrevYear);
    connect(m_buttons[cnPrevMonth], &QAbstractButton::clicked, m_calendar, &TExCalendar::PrevMonth);
    connect(m_buttons[cnNextMonth], &QAbstractButton::clicked, m_calendar, &TExCalendar::NextMonth);
    connect(m_buttons[cnNextYear], &QAbstractButton::clicked, m_calendar, &TExCalendar::NextYear);
    // Each calendar change, including the repeating button steps, rewrites the "month, year"
    // title.
    connect(m_calendar, &TExCalendar::changed, this, &TPopupCalendar::UpdateTitle);
    title->onDoubleClick = [this] { m_calendar->SetCalendarDate(Today()); };
    // A release of the left button on a day takes it (the press chose it).
    connect(m_calendar, &TExCalendar::mouseReleased, this, [this](QMouseEvent *event) {
        // Releases with another button or with Shift, Ctrl or Alt held leave the popup open.
        if (event->button() != Qt::LeftButton
            || (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
            return;
        int col = 0, row = 0;
        // A release on row 0 or on a cell with no text does not close the popup. Only a day cell
        // closes it with true.
        if (m_calendar->MouseToCell(event->position().toPoint(), col, row) && row > 0
            && !m_calendar->CellText(col, row).isEmpty())
            CloseUp(true);
    });
    // The constructor fills the title once, because no change signal has fired yet.
    UpdateTitle();
}

QVariant TPopupCalendar::GetValue() const
{
    return QVariant(m_calendar->CalendarDate());
}

void TPopupCalendar::SetValue(const QVariant &value)
{
    // Today is the fallback for a null value, an out-of-range date and a blank text.
    QDate date = Today();
    if (value.isValid() && !value.isNull()) {
        if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime) {
            if (IsValidDateValue(value.toDate()))
                date = value.toDate();
        } else {
            const QString text = value.toString();
            // A text such as "  /  /    " becomes empty after the separators are removed and it is
            // trimmed, so it shows today. Any other text is read in the four-digit format, and if
            // it cannot be read the calendar shows today.
            if (!QString(text).remove(platform::DateSeparator).trimmed().isEmpty())
                date = StrToDateFmtDef(DefDateFormat(true), text, Today());
        }
    }
    m_calendar->SetCalendarDate(date);
    UpdateTitle();
}

void TPopupCalendar::HandleKey(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageDown:
        // Page Down or Page Up steps a month, or a year with Ctrl, and returns without passing the
        // key to the grid.
        ctrl ? m_calendar->NextYear() : m_calendar->NextMonth();
        return;
    case Qt::Key_PageUp:
        ctrl ? m_calendar->PrevYear() : m_calendar->PrevMonth();
        return;
    default:
        break;
    }
    // The grid receives a new key press with the same key, modifiers, text and auto-repeat flag,
    // delivered synchronously through sendEvent.
    QKeyEvent copy(QEvent::KeyPress, event->key(), event->modifiers(), event->text(), event->isAutoRepeat());
    QCoreApplication::sendEvent(m_calendar, &copy);
}

void TPopupCalendar::UpdateTitle()
{
    const QDate date = m_calendar->CalendarDate();
    // The year is padded to four digits with zeros, so year 987 shows as "0987".
    m_title->setText(QStringLiteral("%1, %2").arg(platform::LongMonthName(date.month())).arg(date.year(), 4, 10, QChar(u'0')));
}

TPopupCalendar *CreatePopupCalendar(QWidget *owner)
{
    return new TPopupCalendar(owner);
}

void SetupPopupCalendar(TPopupWindow *popup, TDayOfWeekName startOfWeek, TDaysOfWeek weekends,
                        const QColor &weekendColor, const QStringList &hints)
{
    // Dialog style has no popup and other popup kinds fail the cast. Both return here without
    // changes.
    auto *calendar = qobject_cast<TPopupCalendar *>(popup);
    if (!calendar)
        return;
    calendar->Calendar()->SetStartOfWeek(startOfWeek);
    calendar->Calendar()->SetWeekends(weekends);
    calendar->Calendar()->SetWeekendColor(weekendColor);
    // A hint line may hold a short and a long hint separated by "|".
    for (int i = 0; i < std::min<qsizetype>(hints.size(), 4); ++i) {
        if (!hints.at(i).isEmpty())
            calendar->NavButton(i)->setToolTip(hints.at(i).section(u'|', 0, 0));
    }
}

// ---------------------------------------------------------------- date edit

TCustomDateEdit::TCustomDateEdit(QWidget *parent) : TCustomComboEdit(parent)
{
    // The stored popup color starts as the widget's Button color, so SetCalendarStyle can apply it
    // to the popup it creates.
    m_popupColor = palette().color(QPalette::Button);
    m_dateFormat = DefDateFormat(FourDigitYearEdit());
    SetDefaultGlyphCount(2);
    // CalendarStyle depends on whether a popup exists, so this call creates the calendar popup.
    SetCalendarStyle(csPopup);
    SetGlyphKind(gkDefault);
}

TCustomDateEdit::~TCustomDateEdit() = default;

TPopupCalendar *TCustomDateEdit::PopupCalendar() const
{
    return qobject_cast<TPopupCalendar *>(Popup());
}

QPixmap TCustomDateEdit::GetDefaultBitmap() const
{
    // The glyph is drawn once and then shared by every date edit.
    static const QImage glyph = dateEditGlyph();
    return QPixmap::fromImage(glyph);
}

bool TCustomDateEdit::FourDigitYearEdit() const
{
    // dyDefault falls through to FourDigitYear, which is true when the platform short date format
    // contains "YYYY".
    switch (m_yearDigits) {
    case dyFour: return true;
    case dyTwo: return false;
    case dyDefault: break;
    }
    return FourDigitYear;
}

QString TCustomDateEdit::GetDateMask() const
{
    return DefDateMask(m_blanksChar, FourDigitYearEdit());
}

void TCustomDateEdit::UpdateMask()
{
    // The date is read before the format changes, because Date() parses with m_dateFormat and the
    // old text may not fit the new format.
    const QDate date = Date();
    const QString oldFormat = m_dateFormat;
    m_dateFormat = DefDateFormat(FourDigitYearEdit());
    const QString mask = GetDateMask();
    // The mask is reset only when the mask or the format changed, so a call that changes nothing
    // keeps the text.
    if (mask != m_editMask || m_dateFormat != oldFormat) {
        m_editMask = mask;
        // The empty step makes the line edit rebuild its mask.
        setInputMask(QString());
        setInputMask(qtInputMask(mask));
    }
    setupPopup();
    // The kept date is rewritten in the new format. For example, "05/03/2024" becomes "05/03/24"
    // after a switch to two-digit years.
    SetDate(date);
}

void TCustomDateEdit::SetBlanksChar(QChar value)
{
    // Control characters below a space cannot be used as the mask's blank, so they become a space.
    if (value < u' ')
        value = u' ';
    if (value == m_blanksChar)
        return;
    m_blanksChar = value;
    UpdateMask();
}

void TCustomDateEdit::SetYearDigits(TYearDigits value)
{
    if (value == m_yearDigits)
        return;
    m_yearDigits = value;
    UpdateMask();
}

QDate TCustomDateEdit::Date() const
{
    // A blank edit shows "  /  /    ". Every part of that text is blank, so both parsers fail, and
    // the result is today with DefaultToday or a null date otherwise.
    return StrToDateFmtDef(m_dateFormat, Text(), m_defaultToday ? Today() : QDate());
}

void TCustomDateEdit::SetDate(const QDate &value)
{
    QDate date = value;
    // A null or out-of-range date becomes the default, so an impossible date is never written to
    // the text.
    if (!IsValidDateValue(date))
        date = m_defaultToday ? Today() : QDate();
    const QDate before = Date();
    setText(date.isNull() ? QString() : FormatDateTime(m_dateFormat, date));
    // The modified flag is set only when the parsed date differs from the date before, so
    // rewriting the same date in another form does not count as a change.
    setModified(Date() != before);
}

void TCustomDateEdit::ApplyDate(const QDate &value)
{
    SetDate(value);
    if (DirectInput())
        selectAll();
}

bool TCustomDateEdit::TextStored() const
{
    // NUL, space, the date separator and the blanks character count as empty. "  /  /    " is not
    // stored, while "1 /  /    " is.
    for (QChar c : Text()) {
        if (c != QChar(0) && c != u' ' && c != platform::DateSeparator && c != m_blanksChar)
            return true;
    }
    return false;
}

void TCustomDateEdit::checkText()
{
    if (!TextStored())
        return;
    // An unreadable text throws platform::Error from here, before the text is touched.
    const QDate date = StrToDateFmt(m_dateFormat, Text());
    // The rewrite in full is no change of the date: no change reaction.
    m_formatting = true;
    SetDate(date);
    m_formatting = false;
}

void TCustomDateEdit::CheckValidDate()
{
    try {
        checkText();
    } catch (const platform::Error &) {
        // Focus is brought back only when the edit can take it, and then the error goes on to the
        // caller.
        if (isVisible() && isEnabled() && focusPolicy() != Qt::NoFocus)
            setFocus(Qt::OtherFocusReason);
        throw;
    }
}

void TCustomDateEdit::ValidateEdit()
{
    // Without CheckOnExit, leaving the edit does not check the text at all.
    if (m_checkOnExit)
        checkText();
}

void TCustomDateEdit::Change()
{
    // Skips the change notification while checkText rewrites the text.
    if (m_formatting)
        return;
    TCustomComboEdit::Change();
}

void TCustomDateEdit::setupPopup()
{
    SetupPopupCalendar(Popup(), m_startOfWeek, m_weekends, m_weekendColor, m_calendarHints);
}

void TCustomDateEdit::SetCalendarStyle(TCalendarStyle style)
{
    // Asking for csPopup when a popup already exists keeps that popup and its settings.
    if (style == csPopup) {
        if (Popup())
            return;
        SetPopup(CreatePopupCalendar(this));
        // A new popup gets the stored color and the calendar settings, because it was not there
        // when they were set.
        SetPopupColor(m_popupColor);
        setupPopup();
    } else if (Popup()) {
        SetPopup(nullptr);
    }
}

void TCustomDateEdit::SetPopupColor(const QColor &color)
{
    m_popupColor = color;
    if (TPopupWindow *popup = Popup()) {
        // The color is set for both the Button and Window roles of the popup's palette.
        QPalette pal = popup->palette();
        pal.setColor(QPalette::Button, color);
        pal.setColor(QPalette::Window, color);
        popup->setPalette(pal);
    }
}

void TCustomDateEdit::SetCalendarHints(const QStringList &hints)
{
    // Extra lines are dropped, since the popup has only four navigation buttons.
    m_calendarHints = hints.mid(0, 4);
    setupPopup();
}

void TCustomDateEdit::SetStartOfWeek(TDayOfWeekName day)
{
    if (day == m_startOfWeek)
        return;
    m_startOfWeek = day;
    setupPopup();
}

void TCustomDateEdit::SetWeekends(TDaysOfWeek days)
{
    if (days == m_weekends)
        return;
    m_weekends = days;
    setupPopup();
}

void TCustomDateEdit::SetWeekendColor(const QColor &color)
{
    if (color == m_weekendColor)
        return;
    m_weekendColor = color;
    setupPopup();
}

QDate TCustomDateEdit::acceptedDate(const QVariant &value) const
{
    // An invalid or null value means no date. A value whose date is out of range gets the
    // DefaultToday fallback.
    if (!value.isValid() || value.isNull())
        return QDate();
    const QDate date = value.toDate();
    if (IsValidDateValue(date))
        return date;
    return m_defaultToday ? Today() : QDate();
}

bool TCustomDateEdit::AcceptPopup(QVariant &value)
{
    bool accept = true;
    // Without a handler the value is accepted unchanged. A handler can replace the date, and the
    // new date is written back into value.
    if (m_onAcceptDate) {
        QDate date = acceptedDate(value);
        m_onAcceptDate(this, date, accept);
        if (accept)
            value = QVariant(date);
    }
    return accept;
}

void TCustomDateEdit::AcceptValue(const QVariant &value)
{
    // Change fires only if the text's date really changed, so picking the date already shown sends
    // nothing.
    SetDate(acceptedDate(value));
    UpdatePopupVisible();
    if (isModified())
        Change();
}

void TCustomDateEdit::SetPopupValue(const QVariant &value)
{
    TPopupWindow *popup = Popup();
    if (!popup)
        return;
    // The shown text, blanks included: Qt's text() drops the mask's blanks.
    if (value.isNull())
        popup->SetValue(QVariant());
    else
        popup->SetValue(QVariant(StrToDateFmtDef(m_dateFormat, Text(), Today())));
}

void TCustomDateEdit::ButtonClick()
{
    // The base click runs first, which in popup style deals with the popup. The date dialog is
    // used only in dialog style.
    TCustomComboEdit::ButtonClick();
    if (CalendarStyle() != csDialog)
        return;
    QDate date = Date();
    const bool confirmed = SelectDate(date, m_dialogTitle, m_startOfWeek, m_weekends, m_weekendColor, m_calendarHints);
    // Focus comes back to the edit whether the dialog was confirmed or cancelled.
    if (isVisible() && isEnabled() && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::OtherFocusReason);
    if (!confirmed)
        return;
    bool accept = true;
    // As with the popup, the handler may change the date or refuse it.
    if (m_onAcceptDate)
        m_onAcceptDate(this, date, accept);
    if (!accept)
        return;
    SetDate(date);
    if (hasFocus())
        selectAll();
}

void TCustomDateEdit::keyPressEvent(QKeyEvent *event)
{
    // Only Shift, Ctrl and Alt count as modifiers here. The keypad flag is read separately, so
    // keypad + with no other modifier still counts as unmodified.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    const int key = event->key();
    const QString text = event->text();
    const bool plusMinus = keypad && (key == Qt::Key_Plus || key == Qt::Key_Minus);
    const bool noCtrlAlt = !(mods & (Qt::ControlModifier | Qt::AltModifier));

    if (PopupVisible() && PopupCalendar()) {
        // Whatever the modifiers: so Alt+Down moves the calendar's selection
        // instead of closing it.
        const bool calendarKey = key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Left
                                 || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down || plusMinus;
        const bool calendarChar = noCtrlAlt && (text == u"+" || text == u"-" || text == u"T" || text == u"t");
        if (calendarKey || calendarChar) {
            PopupCalendar()->HandleKey(event);
            event->accept();
            return;
        }
    } else if (DirectInput() && !ReadOnly()) {
        // Keypad + or - steps one day. A blank edit steps from today, so + there gives tomorrow.
        if (mods == Qt::NoModifier && plusMinus) {
            QDate date = Date();
            if (date.isNull())
                date = Today();
            ApplyDate(date.addDays(key == Qt::Key_Plus ? 1 : -1));
            event->accept();
            return;
        }
        if (noCtrlAlt && (text == u"T" || text == u"t")) {
            ApplyDate(Today());
            event->accept();
            return;
        }
        // A main-keyboard + or - is swallowed so that it never reaches the mask.
        if (noCtrlAlt && (text == u"+" || text == u"-")) {
            event->accept();
            return;
        }
        platform::PrepareMaskedTyping(this, event, TextStored());
        // A character no position takes changes nothing (the line edit
        // would clear a selected date and put nothing in).
        const bool typed = !text.isEmpty() && text.at(0).isPrint()
                           && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        // For example, a letter typed over a selected date has no digit position to go to, so the
        // event is dropped and the date stays.
        if (typed && insertable(text).isEmpty()) {
            event->accept();
            return;
        }
    }
    TCustomComboEdit::keyPressEvent(event);
}

QString TCustomDateEdit::insertable(const QString &text) const
{
    // Builds a mask parser from the framework-form mask kept by UpdateMask. This is why the mask
    // must be set before anyone types or pastes.
    const platform::MaskFormat mask(m_editMask);
    return platform::InsertableText(this, &mask, {}, text);
}

void TCustomDateEdit::PasteFromClipboard()
{
    platform::InsertPasted(this, QApplication::clipboard()->text(),
                           [this](const QString &text) { return insertable(text); });
}

bool TCustomDateEdit::event(QEvent *event)
{
    // The middle button's paste and drops, as any paste (the context menu
    // comes to PasteFromClipboard).
    if ((event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::Drop) && DirectInput()
        && !GetReadOnly()
        && platform::FilterPastedText(this, event, [this](const QString &text) { return insertable(text); }))
        return true;
    // Events that the filter did not consume, and every other event, take the base path.
    return TCustomComboEdit::event(event);
}

TDateEdit::TDateEdit(QWidget *parent) : TCustomDateEdit(parent)
{
    // Sets the first format and mask. The base constructor leaves m_editMask empty.
    UpdateMask();
}

// An empty date edit reads "  /  /    ": wherever the click or the program
// left the cursor, typing starts at the day, or the digits would be lost.
void TCustomDateEdit::focusInEvent(QFocusEvent *event)
{
    platform::MaskedEditFocused(this);
    TCustomComboEdit::focusInEvent(event);
    // Runs after the base handler so that the cursor position it leaves can be overridden, while a
    // selection it made is kept.
    if (!TextStored() && !hasSelectedText())
        setCursorPosition(0);
}

void TCustomDateEdit::mousePressEvent(QMouseEvent *event)
{
    TCustomComboEdit::mousePressEvent(event);
    // A click in a blank edit puts the cursor back at the day, unless the press selected text.
    if (!TextStored() && !hasSelectedText())
        setCursorPosition(0);
}

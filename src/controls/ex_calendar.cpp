/*
 * Keeps a single date and derives the grid from it: UpdateCalendar works out m_monthOffset, the
 * day number that column 0 of the first week row would hold (1 or less), and the selected cell
 * m_col/m_row, and each setter that changes the date or the first weekday calls it before
 * repainting. Mouse presses and the grid keys map a cell back to a day through cellDay and moveTo,
 * ending in SetDay and changeDate, which stop following today. Day steps across a month end and
 * the month moves go through SetCalendarDate, which leaves that flag alone. TLocCalendar changes
 * only the look and frames today's cell.
 */
#include "controls/ex_calendar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

// The header colour is read from the palette once, here; UpdateCalendar runs after m_date is set
// so the offset and the selected cell belong to today's month.
TExCalendar::TExCalendar(QWidget *parent) : QFrame(parent), m_date(Today())
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    m_fixedColor = palette().color(QPalette::Button);
    UpdateCalendar();
}

void TExCalendar::SetCalendarDate(const QDate &date)
{
    // Invalid dates and the current date are both ignored, so changed is emitted only for a real
    // change; unlike changeDate this keeps m_useCurrentDate as it is.
    if (!IsValidDateValue(date) || date == m_date)
        return;
    m_date = date;
    UpdateCalendar();
    emit changed();
}

// A date set through Day, Month or Year no longer follows today.
void TExCalendar::changeDate(const QDate &date)
{
    if (!IsValidDateValue(date))
        return;
    // The flag is cleared before the equality check: setting the same day again still stops
    // following today, though nothing is emitted.
    m_useCurrentDate = false;
    if (date == m_date)
        return;
    m_date = date;
    UpdateCalendar();
    emit changed();
}

void TExCalendar::SetDay(int day)
{
    // The day is checked against the current month, so SetDay(31) while the date is in April does
    // nothing.
    if (day < 1 || day > DaysThisMonth())
        return;
    changeDate(QDate(Year(), Month(), day));
}

void TExCalendar::SetMonth(int month)
{
    if (month < 1 || month > 12)
        return;
    // The day is clamped to the new month: 31 March with SetMonth(4) gives min(31, 30) = 30, so 30
    // April.
    changeDate(QDate(Year(), month, std::min(Day(), DaysPerMonth(Year(), month))));
}

void TExCalendar::SetYear(int year)
{
    if (year < 1 || year > 9999)
        return;
    // The same clamping for the year: 29 February 2024 with SetYear(2023) gives min(29, 28), so 28
    // February 2023.
    changeDate(QDate(year, Month(), std::min(Day(), DaysPerMonth(year, Month()))));
}

void TExCalendar::SetStartOfWeek(TDayOfWeekName day)
{
    if (day == m_startOfWeek)
        return;
    // The column of day 1 depends on the first column's weekday, so the grid is laid out again.
    m_startOfWeek = day;
    UpdateCalendar();
}

void TExCalendar::SetUseCurrentDate(bool use)
{
    // Switching on jumps to Today() and lays out again but emits no changed signal; switching off
    // keeps the shown date.
    m_useCurrentDate = use;
    if (use) {
        m_date = Today();
        UpdateCalendar();
    }
}

void TExCalendar::SetWeekends(TDaysOfWeek days)
{
    if (days == m_weekends)
        return;
    m_weekends = days;
    UpdateCalendar();
}

void TExCalendar::SetWeekendColor(const QColor &color)
{
    if (color == m_weekendColor)
        return;
    // Only the colour of weekend text changes, so a repaint without a new layout is enough.
    m_weekendColor = color;
    update();
}

void TExCalendar::PrevMonth()
{
    // Day 0 of this month is the last day of the previous month, whose day() is that month's
    // length: from 31 March 2024 this gives 29 February, and min(31, 29) keeps the day inside it.
    // The validity check stops the move before year 1.
    const QDate last = QDate(Year(), Month(), 1).addDays(-1);
    if (!IsValidDateValue(last))
        return;
    SetCalendarDate(QDate(last.year(), last.month(), std::min(Day(), last.day())));
}

void TExCalendar::NextMonth()
{
    // The last day plus one is the 1st of the next month: from 31 January 2024 this is 1 February,
    // and the day becomes min(31, 29) = 29.
    const QDate first = QDate(Year(), Month(), DaysThisMonth()).addDays(1);
    if (!IsValidDateValue(first))
        return;
    SetCalendarDate(QDate(first.year(), first.month(),
                          std::min(Day(), DaysPerMonth(first.year(), first.month()))));
}

void TExCalendar::PrevYear()
{
    // Goes through SetYear, so the year range and the February clamping apply and following today
    // stops.
    SetYear(Year() - 1);
}

void TExCalendar::NextYear()
{
    SetYear(Year() + 1);
}

int TExCalendar::DaysThisMonth() const
{
    return DaysPerMonth(Year(), Month());
}

int TExCalendar::cellDay(int col, int row) const
{
    // The header row and cells outside the 7-by-7 grid hold no day; a result of 0 marks an empty
    // cell for CellText, SelectCell and moveTo.
    if (col < 0 || col >= ColCount || row < 1 || row >= RowCount)
        return 0;
    // With m_monthOffset = -5, column 6 of row 1 gives -5 + 6 + 0 = 1, and column 0 of row 2 gives
    // 2.
    const int day = m_monthOffset + col + (row - 1) * 7;
    return day >= 1 && day <= DaysThisMonth() ? day : 0;
}

QString TExCalendar::CellText(int col, int row) const
{
    // Each header column names the weekday m_startOfWeek + col, wrapped at 7: with Mon first,
    // column 6 is Sun.
    if (row == 0)
        return col >= 0 && col < ColCount ? WeekdayShortName(TDayOfWeekName((m_startOfWeek + col) % 7)) : QString();
    const int day = cellDay(col, row);
    return day ? QString::number(day) : QString();
}

void TExCalendar::UpdateCalendar()
{
    // W is the weekday of the 1st counted from Sunday = 1. A month beginning
    // on the weekday before the first column would put day 1 in the header
    // row; it goes to the last column of the first week instead.
    const int w = DayOfWeekName(QDate(Year(), Month(), 1)) + 1;
    // The result is the day number in column 0 of the first week row. With Mon first (1): a month
    // beginning on Monday has w = 2, giving 2 - 1 = 1; one beginning on Tuesday has w = 3, giving
    // 0, so day 1 lands in column 1; one beginning on Sunday has w = 1, giving 2, which becomes -5
    // below.
    m_monthOffset = 2 - (w - m_startOfWeek + 7) % 7;
    if (m_monthOffset == 2)
        m_monthOffset = -5;
    // The offset is at most 1, so the index is never negative. With offset -5 and day 10: index
    // 15, column 1, row 3, and cellDay(1, 3) = -5 + 1 + 14 = 10 again.
    const int index = Day() - m_monthOffset;
    m_col = index % 7;
    m_row = index / 7 + 1;
    update();
}

bool TExCalendar::SelectCell(int col, int row) const
{
    // Read-only refuses every cell, so neither mouse presses nor the grid keys can pick a day.
    return !m_readOnly && cellDay(col, row) != 0;
}

void TExCalendar::moveTo(int col, int row)
{
    if (SelectCell(col, row))
        SetDay(cellDay(col, row));
}

QRect TExCalendar::CellRect(int col, int row) const
{
    const QRect area = contentsRect();
    const int vline = m_vertLines ? 1 : 0;
    // Columns share the width left after six one-pixel lines, when vertical lines are drawn; rows
    // always keep six pixels for lines. With a 188-pixel area and lines, (188 - 6) / 7 = 26 per
    // column and column 3 starts 3 * 27 pixels in. Division remainders stay unused at the right
    // and bottom.
    const int colWidth = (area.width() - 6 * vline) / ColCount;
    const int rowHeight = (area.height() - 6) / RowCount;
    return QRect(area.left() + col * (colWidth + vline), area.top() + row * (rowHeight + 1), colWidth, rowHeight);
}

bool TExCalendar::MouseToCell(const QPoint &pos, int &col, int &row) const
{
    // All 49 cells are tried in order; when none contains the point, col and row are left
    // untouched.
    for (int r = 0; r < RowCount; ++r) {
        for (int c = 0; c < ColCount; ++c) {
            // A point on a grid line belongs to the cell before it.
            const QRect cell = CellRect(c, r).adjusted(0, 0, m_vertLines ? 1 : 0, 1);
            if (cell.contains(pos)) {
                col = c;
                row = r;
                return true;
            }
        }
    }
    return false;
}

QSize TExCalendar::sizeHint() const
{
    const int frame = 2 * frameWidth();
    // 26 pixels per column and 16 per row, plus six pixels of lines and the frame on both sides.
    return QSize(ColCount * 26 + 6 + frame, RowCount * 16 + 6 + frame);
}

void TExCalendar::DrawCell(QPainter &painter, int col, int row, const QRect &rect, bool selected)
{
    const QPalette &pal = palette();
    QColor textColor = pal.color(QPalette::Text);
    if (row == 0) {
        painter.fillRect(rect, m_fixedColor);
        textColor = pal.color(QPalette::ButtonText);
    } else if (selected) {
        painter.fillRect(rect, pal.color(QPalette::Highlight));
        textColor = pal.color(QPalette::HighlightedText);
    }
    // The weekend colour replaces the text colour of any unselected cell in a weekend column, the
    // header names included.
    if (!selected && InDaysOfWeek(m_weekends, TDayOfWeekName((m_startOfWeek + col) % 7)))
        textColor = m_weekendColor;
    painter.setPen(textColor);
    painter.drawText(rect, Qt::AlignCenter, CellText(col, row));
}

void TExCalendar::paintEvent(QPaintEvent *event)
{
    // QFrame paints the frame first; cells and lines go over the contents.
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QColor lineColor = palette().color(QPalette::Mid);
    for (int row = 0; row < RowCount; ++row) {
        for (int col = 0; col < ColCount; ++col) {
            const QRect rect = CellRect(col, row);
            // Only a week row can match, since m_row is always at least 1.
            DrawCell(painter, col, row, rect, col == m_col && row == m_row);
            painter.setPen(lineColor);
            // Each line lies in the pixel just past its cell; the last column gets no vertical
            // line.
            if (m_vertLines && col < ColCount - 1)
                painter.drawLine(rect.right() + 1, rect.top(), rect.right() + 1, rect.bottom() + 1);
            // Under the header a line is always drawn, between week rows only with m_horzLines,
            // never under the last row; with vertical lines it runs one pixel further to meet the
            // crossing line.
            if ((m_horzLines || row == 0) && row < RowCount - 1)
                painter.drawLine(rect.left(), rect.bottom() + 1, rect.right() + (m_vertLines ? 1 : 0),
                                 rect.bottom() + 1);
        }
    }
}

// The grid takes its mouse events: they do not travel on to a popup
// holding it.
void TExCalendar::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // The press is accepted even when it does nothing: off the grid, on an empty cell, or with a
    // button other than the left.
    int col = 0, row = 0;
    if (event->button() == Qt::LeftButton && MouseToCell(event->position().toPoint(), col, row))
        moveTo(col, row);
}

void TExCalendar::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // The event is accepted here and handed on through the signal for the owner to act on.
    emit mouseReleased(event);
}

void TExCalendar::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Selects the cell again, then reports the double click for the left button even when the cell
    // held no day.
    mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

void TExCalendar::keyPressEvent(QKeyEvent *event)
{
    // Only Shift, Ctrl and Alt count as modifiers; the keypad flag is read apart so that keypad
    // minus and plus act as left and right.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    if (mods == Qt::NoModifier) {
        const int key = event->key();
        if (key == Qt::Key_Left || (key == Qt::Key_Minus && keypad)) {
            // Inside the month a step goes through SetDay, which stops following today; at day 1
            // or the last day it crosses into the next or previous month through SetCalendarDate.
            if (Day() > 1)
                SetDay(Day() - 1);
            else
                SetCalendarDate(m_date.addDays(-1));
            return;
        }
        if (key == Qt::Key_Right || (key == Qt::Key_Plus && keypad)) {
            if (Day() < DaysThisMonth())
                SetDay(Day() + 1);
            else
                SetCalendarDate(m_date.addDays(1));
            return;
        }
    }
    // The grid's own moves (Shift and Alt do not matter, Ctrl scrolls
    // nothing here): a column or a week at a time, the ends of the week;
    // empty cells refuse the move.
    if (!(event->modifiers() & Qt::ControlModifier)) {
        switch (event->key()) {
        // Unmodified Left and Right have already returned above, so these two act only with Shift
        // or Alt held; Up from the first week lands on the header and is refused like an empty
        // cell.
        case Qt::Key_Left: moveTo(m_col - 1, m_row); return;
        case Qt::Key_Right: moveTo(m_col + 1, m_row); return;
        case Qt::Key_Up: moveTo(m_col, m_row - 1); return;
        case Qt::Key_Down: moveTo(m_col, m_row + 1); return;
        case Qt::Key_Home: moveTo(0, m_row); return;
        case Qt::Key_End: moveTo(ColCount - 1, m_row); return;
        default: break;
        }
    }
    // T or t, with Shift allowed, jumps to Today() through SetCalendarDate, so the follow-today
    // flag is not touched.
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        && (event->text() == QLatin1String("T") || event->text() == QLatin1String("t"))) {
        SetCalendarDate(Today());
        return;
    }
    // Any other key goes to QFrame.
    QFrame::keyPressEvent(event);
}

TLocCalendar::TLocCalendar(QWidget *parent) : TExCalendar(parent)
{
    // The popup look: no frame, no focus, a window-coloured header and no grid lines; CellRect
    // still keeps six pixels of gaps between rows.
    setFrameStyle(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setBackgroundRole(QPalette::Window);
    m_vertLines = false;
    m_horzLines = false;
    m_fixedColor = palette().color(QPalette::Window);
    // Only the follow-today flag changes; the date stays the one the base constructor set.
    SetUseCurrentDate(false);
}

void TLocCalendar::DrawCell(QPainter &painter, int col, int row, const QRect &rect, bool selected)
{
    TExCalendar::DrawCell(painter, col, row, rect, selected);
    // Header cells and empty cells never carry today's frame.
    if (row == 0 || CellText(col, row).isEmpty())
        return;
    // The cell's date is rebuilt from its text and compared with Today(), so a replaced today
    // source moves the frame as well.
    if (QDate(Year(), Month(), CellText(col, row).toInt()) != Today())
        return;
    // Today's cell gets a sunken frame.
    const QRect frame = rect.adjusted(0, 0, -1, -1);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(frame.topLeft(), frame.topRight());
    painter.drawLine(frame.topLeft(), frame.bottomLeft());
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(frame.bottomLeft(), frame.bottomRight());
    painter.drawLine(frame.topRight(), frame.bottomRight());
}

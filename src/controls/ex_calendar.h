#pragma once

// The month calendar: a painted grid of seven columns by seven rows, a
// header row of weekday names over six week rows, holding one date.
//
// Day 1 sits in the first week row at the column of its weekday counted
// from StartOfWeek; a month that begins on the first column's weekday puts
// day 1 in column 0, one that begins the day before puts it in column 6
// (never in the header). Cells outside the month are empty and cannot be
// selected. The selected cell is always the cell of the calendar date.

#include "controls/date_util.h"

#include <QColor>
#include <QDate>
#include <QFrame>

class QMouseEvent;

class TExCalendar : public QFrame {
    Q_OBJECT

public:
    static constexpr int ColCount = 7;
    static constexpr int RowCount = 7; // header + six weeks

    explicit TExCalendar(QWidget *parent = nullptr);

    QDate CalendarDate() const { return m_date; }
    void SetCalendarDate(const QDate &date); // dates outside years 1..9999 are ignored
    int Day() const { return m_date.day(); }
    void SetDay(int day);
    int Month() const { return m_date.month(); }
    void SetMonth(int month); // the day is clamped to the new month
    int Year() const { return m_date.year(); }
    void SetYear(int year); // 29 February becomes 28 in a common year

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    TDayOfWeekName StartOfWeek() const { return m_startOfWeek; }
    void SetStartOfWeek(TDayOfWeekName day);
    bool UseCurrentDate() const { return m_useCurrentDate; }
    void SetUseCurrentDate(bool use);
    TDaysOfWeek Weekends() const { return m_weekends; }
    void SetWeekends(TDaysOfWeek days);
    QColor WeekendColor() const { return m_weekendColor; }
    void SetWeekendColor(const QColor &color);

    void PrevMonth();
    void NextMonth();
    void PrevYear();
    void NextYear();

    // Row 0: the short weekday name; other rows: the day number or "".
    QString CellText(int col, int row) const;
    int DaysThisMonth() const;
    // Lays out the month of the date and selects the date's cell.
    void UpdateCalendar();

    // The selected cell.
    int Col() const { return m_col; }
    int Row() const { return m_row; }
    QRect CellRect(int col, int row) const;
    // The cell under a point of the widget; false outside the grid.
    bool MouseToCell(const QPoint &pos, int &col, int &row) const;

    QSize sizeHint() const override;

signals:
    void changed(); // after every change of the date
    void doubleClicked();
    void mouseReleased(QMouseEvent *event);

protected:
    virtual void DrawCell(QPainter &painter, int col, int row, const QRect &rect, bool selected);
    // Whether the user may select the cell: not read-only and holding a day.
    bool SelectCell(int col, int row) const;

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    // Grid look: vertical lines between columns, horizontal lines between
    // rows (or only under the header), and the header's background.
    bool m_vertLines = true;
    bool m_horzLines = true;
    QColor m_fixedColor;

private:
    void changeDate(const QDate &date);
    void moveTo(int col, int row);
    int cellDay(int col, int row) const;

    QDate m_date;
    int m_monthOffset = 0;
    int m_col = 0;
    int m_row = 1;
    bool m_readOnly = false;
    TDayOfWeekName m_startOfWeek = Mon;
    bool m_useCurrentDate = true;
    TDaysOfWeek m_weekends = DaysOfWeek({Sun});
    QColor m_weekendColor = Qt::red;
};

// The calendar of the date edit's popup: it never takes the focus (the edit
// keeps it) but takes the mouse; no border, only the header's line drawn,
// and today's cell framed.
class TLocCalendar : public TExCalendar {
    Q_OBJECT

public:
    explicit TLocCalendar(QWidget *parent = nullptr);

protected:
    void DrawCell(QPainter &painter, int col, int row, const QRect &rect, bool selected) override;
};

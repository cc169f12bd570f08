/*
 * Checks TExCalendar and TLocCalendar against a fixed today, 10 July 2024. init installs that date
 * through SetTodaySource and cleanup removes it, so the results do not depend on the day the tests
 * run. Fixture sizes a calendar, sets the first day of the week and then the date. Cells are
 * addressed as (column, row): row 0 holds the day-name headers and the days start in row 1. The
 * tests read cell text, the selected Col and Row, how often changed fires, keyboard and mouse
 * navigation, and painted colours taken from grabbed pixels.
 */
#include "controls/ex_calendar.h"

#include <QSignalSpy>
#include <QtTest>

class TestCalendar : public QObject {
    Q_OBJECT

    static QDate today() { return QDate(2024, 7, 10); }

    // A calendar of a given size on a given date.
    struct Fixture {
        TExCalendar calendar;
        explicit Fixture(const QDate &date, TDayOfWeekName start = Mon)
        {
            // The calendar is 220 by 150 pixels, large enough for mouse points taken at cell
            // centres to land inside their cells.
            calendar.resize(7 * 30 + 10, 7 * 20 + 10);
            calendar.SetStartOfWeek(start);
            calendar.SetCalendarDate(date);
        }
        // The centre of a cell in widget coordinates, used as a click point.
        QPoint centre(int col, int row) const { return calendar.CellRect(col, row).center(); }
    };

private slots:
    // Every test sees the same fixed today, and passing an empty source in cleanup removes it
    // again.
    void init() { SetTodaySource(today); }
    void cleanup() { SetTodaySource({}); }

    void startsOnToday()
    {
        TExCalendar calendar;
        QCOMPARE(calendar.CalendarDate(), today());
        QVERIFY(calendar.UseCurrentDate());
        // Setting a day by hand switches off UseCurrentDate.
        calendar.SetDay(20);
        QVERIFY(!calendar.UseCurrentDate());
    }

    // col is the column that holds day 1. 1 September 2024 is a Sunday, so with weeks from Monday
    // it falls in column 6, and with weeks from Sunday in column 0. 1 May 2024 is a Wednesday,
    // which puts it in column 2. header0 is the name shown in the first header cell.
    void firstDayCell_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("header0");
        QTest::newRow("Monday month, weeks from Monday") << int(Mon) << QDate(2024, 7, 1) << 0 << "seg";
        QTest::newRow("Sunday month, weeks from Monday") << int(Mon) << QDate(2024, 9, 1) << 6 << "seg";
        QTest::newRow("Wednesday month, weeks from Monday") << int(Mon) << QDate(2024, 5, 1) << 2 << "seg";
        QTest::newRow("Sunday month, weeks from Sunday") << int(Sun) << QDate(2024, 9, 1) << 0 << "dom";
        QTest::newRow("Saturday month, weeks from Sunday") << int(Sun) << QDate(2024, 6, 1) << 6 << "dom";
    }
    void firstDayCell()
    {
        QFETCH(int, start);
        QFETCH(QDate, first);
        QFETCH(int, col);
        QFETCH(QString, header0);
        Fixture f(first, TDayOfWeekName(start));
        // Setting the date to the 1st selects its cell, which is always in row 1.
        QCOMPARE(f.calendar.Col(), col);
        QCOMPARE(f.calendar.Row(), 1);
        QCOMPARE(f.calendar.CellText(col, 1), QStringLiteral("1"));
        QCOMPARE(f.calendar.CellText(0, 0), header0);
        for (int c = 0; c < col; ++c)
            QVERIFY(f.calendar.CellText(c, 1).isEmpty());
        // The last day is on the grid and followed by empty cells.
        const int days = first.daysInMonth();
        // lastIndex counts cells from the start of row 1. For September 2024 with weeks from
        // Monday: 6 + 30 - 1 = 35, which is column 0 of row 6.
        const int lastIndex = col + days - 1;
        QCOMPARE(f.calendar.DaysThisMonth(), days);
        QCOMPARE(f.calendar.CellText(lastIndex % 7, lastIndex / 7 + 1), QString::number(days));
        // Six rows of seven give 42 cells, so the cell after the last day is checked only when it
        // is still on the grid.
        if (lastIndex + 1 < 42)
            QVERIFY(f.calendar.CellText((lastIndex + 1) % 7, (lastIndex + 1) / 7 + 1).isEmpty());
    }

    // Month steps clamp the day to the length of the target month: 31 January 2024 becomes 29
    // February. Year steps from 29 February land on the 28th. A month, day or year out of range
    // leaves the date unchanged.
    void steps_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QDate>("to");
        QTest::newRow("next month from 31 January, leap") << QDate(2024, 1, 31) << "NextMonth" << QDate(2024, 2, 29);
        QTest::newRow("next month from 31 January") << QDate(2023, 1, 31) << "NextMonth" << QDate(2023, 2, 28);
        QTest::newRow("next month across the year") << QDate(2024, 12, 15) << "NextMonth" << QDate(2025, 1, 15);
        QTest::newRow("previous month from 31 March") << QDate(2024, 3, 31) << "PrevMonth" << QDate(2024, 2, 29);
        QTest::newRow("previous month across the year") << QDate(2024, 1, 31) << "PrevMonth" << QDate(2023, 12, 31);
        QTest::newRow("next year from 29 February") << QDate(2024, 2, 29) << "NextYear" << QDate(2025, 2, 28);
        QTest::newRow("previous year from 29 February") << QDate(2024, 2, 29) << "PrevYear" << QDate(2023, 2, 28);
        QTest::newRow("next year") << QDate(2024, 3, 31) << "NextYear" << QDate(2025, 3, 31);
        QTest::newRow("Year on 29 February") << QDate(2024, 2, 29) << "Year=2023" << QDate(2023, 2, 28);
        QTest::newRow("Month clamps the day") << QDate(2024, 3, 31) << "Month=4" << QDate(2024, 4, 30);
        QTest::newRow("Month 13 ignored") << QDate(2024, 3, 31) << "Month=13" << QDate(2024, 3, 31);
        QTest::newRow("Day past the month ignored") << QDate(2024, 2, 10) << "Day=30" << QDate(2024, 2, 10);
        QTest::newRow("Day 0 ignored") << QDate(2024, 2, 10) << "Day=0" << QDate(2024, 2, 10);
        QTest::newRow("Day") << QDate(2024, 2, 10) << "Day=29" << QDate(2024, 2, 29);
        QTest::newRow("past year 9999 ignored") << QDate(9999, 12, 31) << "NextMonth" << QDate(9999, 12, 31);
    }
    void steps()
    {
        QFETCH(QDate, from);
        QFETCH(QString, step);
        QFETCH(QDate, to);
        Fixture f(from);
        QSignalSpy changes(&f.calendar, &TExCalendar::changed);
        if (step == "NextMonth")
            f.calendar.NextMonth();
        else if (step == "PrevMonth")
            f.calendar.PrevMonth();
        else if (step == "NextYear")
            f.calendar.NextYear();
        else if (step == "PrevYear")
            f.calendar.PrevYear();
        else if (step.startsWith("Year="))
            f.calendar.SetYear(step.mid(5).toInt());
        else if (step.startsWith("Month="))
            f.calendar.SetMonth(step.mid(6).toInt());
        else if (step.startsWith("Day="))
            f.calendar.SetDay(step.mid(4).toInt());
        QCOMPARE(f.calendar.CalendarDate(), to);
        // changed fires once for an actual change and not at all when the date stays the same.
        QCOMPARE(changes.count(), from == to ? 0 : 1);
        // The selected cell follows the date.
        QCOMPARE(f.calendar.CellText(f.calendar.Col(), f.calendar.Row()), QString::number(to.day()));
    }

    // Left and Right cross month and year ends. Keypad plus and minus move one day, while plus off
    // the keypad does nothing. Plain Left from column 0 goes back to the previous day, but
    // Alt+Left stays within the week. Up and Down move seven days and are refused when they would
    // reach the header, an empty cell, or a day past the month. Home and End go to the ends of the
    // week: Friday 12 July goes to Monday 8 and Sunday 14.
    void keys_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QDate>("to");
        const int none = Qt::NoModifier, keypad = Qt::KeypadModifier;
        QTest::newRow("Left on 1 March, leap") << QDate(2024, 3, 1) << int(Qt::Key_Left) << none << QDate(2024, 2, 29);
        QTest::newRow("Left on 1 March") << QDate(2023, 3, 1) << int(Qt::Key_Left) << none << QDate(2023, 2, 28);
        QTest::newRow("Right on 31 December") << QDate(2024, 12, 31) << int(Qt::Key_Right) << none << QDate(2025, 1, 1);
        QTest::newRow("keypad minus") << QDate(2024, 3, 10) << int(Qt::Key_Minus) << keypad << QDate(2024, 3, 9);
        QTest::newRow("keypad plus") << QDate(2024, 3, 10) << int(Qt::Key_Plus) << keypad << QDate(2024, 3, 11);
        QTest::newRow("plus off the keypad") << QDate(2024, 3, 10) << int(Qt::Key_Plus) << none << QDate(2024, 3, 10);
        // 11 March 2024 is a Monday, in column 0.
        QTest::newRow("Left off column 0") << QDate(2024, 3, 11) << int(Qt::Key_Left) << none << QDate(2024, 3, 10);
        QTest::newRow("Alt+Left stays in the week") << QDate(2024, 3, 11) << int(Qt::Key_Left) << int(Qt::AltModifier) << QDate(2024, 3, 11);
        QTest::newRow("Alt+Right in the week") << QDate(2024, 3, 11) << int(Qt::Key_Right) << int(Qt::AltModifier) << QDate(2024, 3, 12);
        QTest::newRow("Alt+Down a week") << QDate(2024, 3, 11) << int(Qt::Key_Down) << int(Qt::AltModifier) << QDate(2024, 3, 18);
        QTest::newRow("Down a week") << QDate(2024, 7, 3) << int(Qt::Key_Down) << none << QDate(2024, 7, 10);
        // 3 July is in row 1, so one row up would land on the header.
        QTest::newRow("Up into the header refused") << QDate(2024, 7, 3) << int(Qt::Key_Up) << none << QDate(2024, 7, 3);
        QTest::newRow("Up a week") << QDate(2024, 7, 10) << int(Qt::Key_Up) << none << QDate(2024, 7, 3);
        // 1 September 2024 is a Sunday: the cell above 2 September is empty.
        QTest::newRow("Up into an empty cell refused") << QDate(2024, 9, 2) << int(Qt::Key_Up) << none << QDate(2024, 9, 2);
        // 29 July plus seven days would be 5 August, outside the month.
        QTest::newRow("Down past the month refused") << QDate(2024, 7, 29) << int(Qt::Key_Down) << none << QDate(2024, 7, 29);
        QTest::newRow("Home") << QDate(2024, 7, 12) << int(Qt::Key_Home) << none << QDate(2024, 7, 8);
        QTest::newRow("End") << QDate(2024, 7, 12) << int(Qt::Key_End) << none << QDate(2024, 7, 14);
    }
    void keys()
    {
        QFETCH(QDate, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QDate, to);
        Fixture f(from);
        // The key and modifiers are stored as ints in the data rows and are cast back here.
        QTest::keyClick(&f.calendar, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.calendar.CalendarDate(), to);
    }

    void letterTGoesToToday()
    {
        Fixture f(QDate(2020, 1, 5));
        QTest::keyClick(&f.calendar, Qt::Key_T, Qt::NoModifier);
        QCOMPARE(f.calendar.CalendarDate(), today());
        // The date is moved away again so that the Shift+T press must bring it back to today.
        f.calendar.SetCalendarDate(QDate(2020, 1, 5));
        QTest::keyClick(&f.calendar, Qt::Key_T, Qt::ShiftModifier);
        QCOMPARE(f.calendar.CalendarDate(), today());
    }

    void mouseSelectsOnlyDays()
    {
        Fixture f(QDate(2024, 9, 10)); // 1 September: column 6 of the first week
        QSignalSpy changes(&f.calendar, &TExCalendar::changed);
        int col = -1, row = -1;
        // MouseToCell maps a point to its column and row, and returns true here.
        QVERIFY(f.calendar.MouseToCell(f.centre(3, 2), col, row));
        QCOMPARE(col, 3);
        QCOMPARE(row, 2);

        // Clicks on a header cell or an empty cell neither move the date nor emit changed.
        QTest::mouseClick(&f.calendar, Qt::LeftButton, {}, f.centre(2, 0)); // header
        QTest::mouseClick(&f.calendar, Qt::LeftButton, {}, f.centre(2, 1)); // empty cell
        QCOMPARE(f.calendar.CalendarDate(), QDate(2024, 9, 10));
        QCOMPARE(changes.count(), 0);

        QTest::mouseClick(&f.calendar, Qt::LeftButton, {}, f.centre(6, 1));
        QCOMPARE(f.calendar.CalendarDate(), QDate(2024, 9, 1));
        QCOMPARE(changes.count(), 1);

        // A read-only calendar ignores a click on a day cell.
        f.calendar.SetReadOnly(true);
        QTest::mouseClick(&f.calendar, Qt::LeftButton, {}, f.centre(3, 2));
        QCOMPARE(f.calendar.CalendarDate(), QDate(2024, 9, 1));
    }

    void weekendColumnPaintedInWeekendColor()
    {
        // 10 July 2024 is selected in column 3 of the second week.
        Fixture f(QDate(2024, 7, 10), Sun);
        f.calendar.SetWeekendColor(QColor(255, 0, 0));
        // Sunday alone is the default weekend.
        QCOMPARE(f.calendar.Weekends(), DaysOfWeek({Sun}));
        auto hasRed = [&](int col, int row) {
            // Text is antialiased: look for pixels where red clearly dominates.
            const QImage image = f.calendar.grab().toImage();
            const QRect r = f.calendar.CellRect(col, row);
            for (int y = r.top(); y <= r.bottom(); ++y) {
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // The threshold requires red to exceed the larger of green and blue by more
                    // than 80. This ignores grey antialiasing and the text of days that are not on
                    // the weekend.
                    if (c.red() - std::max(c.green(), c.blue()) > 80)
                        return true;
                }
            }
            return false;
        };
        // With weeks from Sunday, every non-empty cell in column 0, including the "dom" header, is
        // painted red, and no cell in column 1 is.
        for (int row = 0; row < TExCalendar::RowCount; ++row) {
            if (!f.calendar.CellText(0, row).isEmpty())
                QVERIFY2(hasRed(0, row), qPrintable(QString("row %1").arg(row)));
            QVERIFY(!hasRed(1, row));
        }
        // The selected cell is not painted in the weekend colour.
        QVERIFY(!hasRed(f.calendar.Col(), f.calendar.Row()));
        // Adding Monday to the weekend turns column 1 red, in both the header and the day cells.
        f.calendar.SetWeekends(DaysOfWeek({Sun, Mon}));
        QVERIFY(hasRed(1, 0));
        QVERIFY(hasRed(1, 2));
    }

    void popupGridFramesToday()
    {
        TLocCalendar calendar;
        calendar.resize(180, 110);
        // The popup grid takes no focus and does not set UseCurrentDate, yet it still opens on
        // today.
        QCOMPARE(calendar.focusPolicy(), Qt::NoFocus);
        QVERIFY(!calendar.UseCurrentDate());
        QCOMPARE(calendar.CalendarDate(), today());
        calendar.SetDay(20); // today's cell is no longer the selected one
        const QImage image = calendar.grab().toImage();
        const QDate first(2024, 7, 1);
        // With weeks from Monday, 1 July 2024, a Monday, is in column 0. 10 July is therefore
        // index 9: column 2, row 2.
        const int index = 10 - 1 + (DayOfWeekName(first) + 6) % 7; // weeks from Monday
        const QRect cell = calendar.CellRect(index % 7, index / 7 + 1);
        const QColor dark = calendar.palette().color(QPalette::Dark);
        // Today's cell is framed in the palette's Dark colour, which shows at its top-left pixel,
        // while the next cell is not framed.
        QCOMPARE(image.pixelColor(cell.topLeft()).rgb(), dark.rgb());
        const QRect other = calendar.CellRect((index + 1) % 7, (index + 1) / 7 + 1);
        QVERIFY(image.pixelColor(other.topLeft()).rgb() != dark.rgb());
    }
};

QTEST_MAIN(TestCalendar)
#include "test_calendar.moc"

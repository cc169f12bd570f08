/*
 * Tests the date helpers without any widget: calendar rules, two-digit year expansion, format and
 * mask strings, text-to-date parsing and weekday names. init fixes today at 15 June 2026 before
 * each test, so the year window and the year filled in for day-month text follow 2026; cleanup
 * restores the default source. Each parse row runs both parsers. StrToDateFmtDef returns the given
 * fallback on failure, and StrToDateFmt throws platform::Error with the text quoted.
 */
#include "controls/date_util.h"
#include "platform/text/error.h"

#include <QtTest>

class TestDateUtil : public QObject {
    Q_OBJECT

private slots:
    void init() { SetTodaySource([] { return QDate(2026, 6, 15); }); }
    void cleanup() { SetTodaySource({}); }

    void calendarRules()
    {
        QVERIFY(IsLeapYear(2024));
        QVERIFY(IsLeapYear(2000));
        QVERIFY(!IsLeapYear(1900));
        QVERIFY(!IsLeapYear(2023));
        QCOMPARE(DaysPerMonth(2024, 2), 29);
        QCOMPARE(DaysPerMonth(2023, 2), 28);
        QCOMPARE(DaysPerMonth(2023, 4), 30);
        QCOMPARE(DaysPerMonth(2023, 12), 31);
        // Years run from 1 to 9999, so years 0 and 10000 fail. A null QDate and a year-10000 QDate
        // are not valid values either.
        QVERIFY(IsValidDate(1, 1, 1));
        QVERIFY(IsValidDate(9999, 12, 31));
        QVERIFY(!IsValidDate(0, 1, 1));
        QVERIFY(!IsValidDate(10000, 1, 1));
        QVERIFY(!IsValidDate(2023, 2, 29));
        QVERIFY(!IsValidDate(2024, 13, 1));
        QVERIFY(!IsValidDate(2024, 1, 0));
        QVERIFY(!IsValidDateValue(QDate()));
        QVERIFY(!IsValidDateValue(QDate(10000, 1, 1)));
        QVERIFY(IsValidDateValue(QDate(2024, 2, 29)));
    }

    void expandYear_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("expanded");
        // With today in 2026, two-digit years cover 1966 to 2065: 66 to 99 go to the 1900s and 0
        // to 65 to the 2000s. Years of three or four digits pass through unchanged.
        QTest::newRow("66 is the window's first year") << 66 << 1966;
        QTest::newRow("65 is its last") << 65 << 2065;
        QTest::newRow("99") << 99 << 1999;
        QTest::newRow("0") << 0 << 2000;
        QTest::newRow("24") << 24 << 2024;
        QTest::newRow("three digits unchanged") << 100 << 100;
        QTest::newRow("four digits unchanged") << 1965 << 1965;
    }
    void expandYear()
    {
        QFETCH(int, year);
        QFETCH(int, expanded);
        QCOMPARE(ExpandYear(year), expanded);
    }

    void expandYearFollowsToday()
    {
        // With today in 2000 the window moves to 1940–2039. Both cases fit a window starting 60
        // years before the current year.
        SetTodaySource([] { return QDate(2000, 1, 1); });
        QCOMPARE(CurrentYear(), 2000);
        QCOMPARE(ExpandYear(40), 1940);
        QCOMPARE(ExpandYear(39), 2039);
    }

    void formatAndMask()
    {
        QVERIFY(FourDigitYear);
        QCOMPARE(DefDateFormat(true), QStringLiteral("DD/MM/YYYY"));
        QCOMPARE(DefDateFormat(false), QStringLiteral("DD/MM/YY"));
        QCOMPARE(DefDateMask(u' ', true), QStringLiteral("!99/99/9999;1; "));
        QCOMPARE(DefDateMask(u'_', false), QStringLiteral("!99/99/99;1;_"));
        // The order of D, M and Y is read regardless of case. A format with none of them gives
        // day-month-year.
        QCOMPARE(DateOrder("dd/mm/yyyy"), TDateOrder::doDMY);
        QCOMPARE(DateOrder("MM/DD/YY"), TDateOrder::doMDY);
        QCOMPARE(DateOrder("yyyy-mm-dd"), TDateOrder::doYMD);
        QCOMPARE(DateOrder("---"), TDateOrder::doDMY);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected"); // null: the default is returned

        const QString dmy = QStringLiteral("DD/MM/YYYY");
        QTest::newRow("full text") << dmy << "05/03/2024" << QDate(2024, 3, 5);
        // Masked text with digits only at the start of each part still reads. The year 24 expands
        // to 2024, and a single "3" to 2003.
        QTest::newRow("digits at the start of each part") << dmy << "1 /2 /24  " << QDate(2024, 2, 1);
        QTest::newRow("single digits 1 2 3") << dmy << "1 /2 /3   " << QDate(2003, 2, 1);
        QTest::newRow("two-digit year 66") << dmy << "01/01/66  " << QDate(1966, 1, 1);
        QTest::newRow("two-digit year 65") << dmy << "01/01/65  " << QDate(2065, 1, 1);
        QTest::newRow("29 February of a leap year") << dmy << "29/02/2024" << QDate(2024, 2, 29);
        QTest::newRow("29 February of another year") << dmy << "29/02/2023" << QDate();
        QTest::newRow("31 February") << dmy << "31/02/2024" << QDate();
        QTest::newRow("blank mask") << dmy << "  /  /    " << QDate();
        QTest::newRow("blank year") << dmy << "15/03/    " << QDate();
        QTest::newRow("blank day") << dmy << "  /03/2024" << QDate();
        // Day and month alone take the current year, 2026 from init. A separator with nothing
        // after it fails.
        QTest::newRow("day and month only") << dmy << "5/3" << QDate(2026, 3, 5);
        QTest::newRow("separator without year") << dmy << "5/3/" << QDate();
        QTest::newRow("unmasked full date") << dmy << "1/2/2024" << QDate(2024, 2, 1);
        QTest::newRow("unmasked two-digit year") << dmy << "1/2/65" << QDate(2065, 2, 1);
        // One trailing separator is allowed, but any other trailing character fails.
        QTest::newRow("trailing separator") << dmy << "1/2/2024/" << QDate(2024, 2, 1);
        QTest::newRow("trailing garbage") << dmy << "1/2/2024x" << QDate();
        QTest::newRow("not a date") << dmy << "abc" << QDate();
        QTest::newRow("year above 9999") << dmy << "1/1/10000" << QDate();
        // A four-digit year is read even under a two-digit-year format.
        QTest::newRow("longer than a two-digit format") << "DD/MM/YY" << "01/02/2024" << QDate(2024, 2, 1);
        QTest::newRow("two-digit format") << "DD/MM/YY" << "01/02/24" << QDate(2024, 2, 1);
        QTest::newRow("month-day-year") << "MM/DD/YYYY" << "02/01/2024" << QDate(2024, 2, 1);
        QTest::newRow("month-day-year scanned") << "MM/DD/YYYY" << "2/1" << QDate(2026, 2, 1);
        QTest::newRow("year-month-day") << "YYYY/MM/DD" << "2024/02/01" << QDate(2024, 2, 1);
        QTest::newRow("month name upper case") << "DD MMM YYYY" << "05 MAR 2024" << QDate(2024, 3, 5);
        // A month name matches by its leading letters, case-insensitive; a name with no match
        // fails.
        QTest::newRow("leading part of a month name") << "DD MMMMMMM YYYY" << "05 Fev     2024"
                                                       << QDate(2024, 2, 5);
        QTest::newRow("unknown month name") << "DD MMM YYYY" << "05 XYZ 2024" << QDate();
    }
    void parse()
    {
        QFETCH(QString, format);
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        // The fallback differs from every expected date, so getting it back shows that parsing
        // failed.
        const QDate fallback(1999, 9, 9);
        QCOMPARE(StrToDateFmtDef(format, text, fallback), expected.isNull() ? fallback : expected);
        if (expected.isNull()) {
            try {
                StrToDateFmt(format, text);
                QFAIL("no error raised");
            } catch (const platform::Error &e) {
                QCOMPARE(e.message(), QStringLiteral("''%1'' is not a valid date").arg(text));
            }
        } else {
            QCOMPARE(StrToDateFmt(format, text), expected);
        }
    }

    // Empty text is a null date with no error, and the defaulting parser returns null rather than
    // its fallback.
    void emptyTextIsDateZero()
    {
        QCOMPARE(StrToDateFmt("DD/MM/YYYY", QString()), QDate());
        QCOMPARE(StrToDateFmtDef("DD/MM/YYYY", QString(), QDate(2000, 1, 1)), QDate());
    }

    void weekdays()
    {
        // 1 September 2024 is a Sunday, 1 July a Monday and 1 June a Saturday.
        QCOMPARE(DayOfWeekName(QDate(2024, 9, 1)), Sun);
        QCOMPARE(DayOfWeekName(QDate(2024, 7, 1)), Mon);
        QCOMPARE(DayOfWeekName(QDate(2024, 6, 1)), Sat);
        QCOMPARE(WeekdayShortName(Sat), QStringLiteral("sáb"));
        QCOMPARE(WeekdayShortName(Sun), QStringLiteral("dom"));
        const TDaysOfWeek weekend = DaysOfWeek({Sat, Sun});
        QVERIFY(InDaysOfWeek(weekend, Sun) && InDaysOfWeek(weekend, Sat) && !InDaysOfWeek(weekend, Mon));
    }
};

// No application object is built, as these tests use no widgets.
QTEST_APPLESS_MAIN(TestDateUtil)
#include "test_date_util.moc"

/*
 * Tests the text conversion helpers: number masks and float formats, decimal rounding,
 * string-to-number and string-to-date parsing, date and time formatting, and SQL-style quoting.
 * Each data-driven pair fills a QtTest table in its `_data` slot and checks one row per run in the
 * slot of the same name. The expected strings use a decimal comma, a dot for thousands grouping,
 * day/month/year dates and an `R$` currency prefix. Parse failures are caught as `platform::Error`
 * through `errorOf`, so their messages can be compared exactly.
 */
#include "platform/text/error.h"
#include "platform/text/format.h"

#include <QtTest>

#include <functional>

class TestFormat : public QObject {
    Q_OBJECT

private slots:
    void formatFloat_data();
    void formatFloat();
    void floatToStr_data();
    void floatToStr();
    void floatToStrF_data();
    void floatToStrF();
    void roundDecimal_data();
    void roundDecimal();
    void strToFloat_data();
    void strToFloat();
    void strToFloatErrors_data();
    void strToFloatErrors();
    void strToInt_data();
    void strToInt();
    void strToIntErrors_data();
    void strToIntErrors();
    void dates_data();
    void dates();
    void dateErrors_data();
    void dateErrors();
    void twoNumberDateTakesCurrentYear();
    void nullDate();
    void formatDateTime_data();
    void formatDateTime();
    void dateTimeText();
    void quotedStr();
};

// Runs `call` and returns the message of the `platform::Error` it throws, or the marker text when
// nothing is thrown. Other exception types are not caught and pass on to QtTest. Comparing against
// the full message also shows which text was echoed back, for example `'abc' is not a valid
// floating point value`.
static QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const platform::Error &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// Each row pairs a mask with a value and its expected text. Per the rows, `#` is an optional digit
// and `0` a forced one. A comma anywhere in the integer part turns on grouping. Up to three
// `;`-separated sections cover positive, negative and zero values, and quoted text is copied as
// is. Rounding is half away from zero on the double's real binary value. A value that rounds to
// zero takes the positive or zero section, so -0.004 under `0.00` gives "0,00" with no minus sign.
void TestFormat::formatFloat_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // Plain C strings and a double keep the table compact; they become QStrings when each row is
    // added.
    struct Case {
        const char *mask;
        double value;
        const char *expected;
    };
    // Binary-exact halves round away from zero: 0.125 gives "0,13" and -0.125 gives "-0,13".
    // Decimal-looking halves such as 1.005 or 2.675 are stored just below the half, so they round
    // down to "1,00" and "2,67". A round-up can carry into a new group, as 999.995 becomes
    // "1.000,00".
    const Case cases[] = {
        // data-bound report fields and display formats
        {"##,##0.00", 1234.5, "1.234,50"},
        {"##,##0.00", -1234.5, "-1.234,50"},
        {"##,##0.00", 0, "0,00"},
        {"##,##0.00", 0.125, "0,13"},
        {"##,##0.00", -0.125, "-0,13"},
        {"##,##0.00", 1.005, "1,00"},
        {"##,##0.00", 1234567.891, "1.234.567,89"},
        {"##,##0.00", -0.004, "0,00"},
        {",0.00", 1234.5, "1.234,50"},
        {",0.00", -1234.5, "-1.234,50"},
        {",0.00", 0, "0,00"},
        {",0.00", 0.005, "0,01"},
        {",0.00", -0.005, "-0,01"},
        {",0.00", 2.675, "2,67"},
        {",0.00", 999.995, "1.000,00"},
        {",0.00##", 1234.5, "1.234,50"},
        {",0.00##", 1.23456, "1,2346"},
        {",0.00##", 0.12345, "0,1235"},
        {",0.00##", -0.00005, "-0,0001"},
        {",0.00##", 0, "0,00"},
        {",0.0000####", 0.0123456789, "0,01234568"},
        {",0.0000####", 2.5, "2,5000"},
        {",0.0000####", -1234.5, "-1.234,5000"},
        {",0.0000####", -0.000000005, "-0,00000001"},
        {",0.0000", 0.00005, "0,0001"},
        {",0.0000", -1234.5, "-1.234,5000"},
        {",0.0000", 0, "0,0000"},
        {",0", 1234.5, "1.235"},
        {",0", -1234.5, "-1.235"},
        {",0", 0.5, "1"},
        {",0", -0.5, "-1"},
        {",0", -0.4, "0"},
        {",0", 999.5, "1.000"},
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", 0.5, "0,50"},
        {"#,##0.00", -0.001, "0,00"},
        {"###,###,##0.00", 1234567890.125, "1.234.567.890,13"},
        {"###,###,##0.00", -5, "-5,00"},
        {"###,###,##0.00", 0, "0,00"},
        // currency edits
        {" ,0.00;- ,0.00", 1234.5, " 1.234,50"},
        {" ,0.00;- ,0.00", -1234.5, "- 1.234,50"},
        {" ,0.00;- ,0.00", 0, " 0,00"},
        {" ,0.00;- ,0.00", -0.001, " 0,00"},
        {"R$ ,0.00;-R$ ,0.00", 1234.5, "R$ 1.234,50"},
        {"R$ ,0.00;-R$ ,0.00", -1234.5, "-R$ 1.234,50"},
        {"R$ ,0.00;-R$ ,0.00", 0, "R$ 0,00"},
        {"R$ ,0.00;-R$ ,0.00", 0.125, "R$ 0,13"},
        {"R$ ,0.00;-R$ ,0.00", -0.125, "-R$ 0,13"},
        // edit texts: no grouping, trailing zeros dropped
        {"0.##", 1234.5, "1234,5"},
        {"0.##", 1234, "1234"},
        {"0.##", -0.125, "-0,13"},
        {"0.##", 0.001, "0"},
        {"0.####", 1.23456, "1,2346"},
        {"0.", 5, "5"},
        {"0.00", 0.125, "0,13"},
        {"0.00", -0.125, "-0,13"},
        {"0.00", 1.005, "1,00"},
        {"0.00", 1234.5, "1234,50"},
        {"0.00", -0.004, "0,00"},
        // sections, literals, optional digits
        {"0.00;(0.00);'zero'", 5, "5,00"},
        {"0.00;(0.00);'zero'", -5, "(5,00)"},
        {"0.00;(0.00);'zero'", 0, "zero"},
        {"0.00;(0.00);'zero'", -0.001, "zero"},
        {"0.00;(0.00)", -0.001, "0,00"},
        {"0.00;;'nada'", -5, "-5,00"},
        {"'Total: '0.00", 5, "Total: 5,00"},
        {"\"#;\"0", 5, "#;5"},
        {"000", 7, "007"},
        {"#", 0, ""},
        {"#.##", 0.5, ",5"},
        {".00", 12.5, "12,50"},
        {"0.00E+00", 1234.5, "1,23E+03"},
        {"0.00E+00", -0.00012345, "-1,23E-04"},
        {"0.0E-0", 12345, "1,2E4"},
        // past 18 integer digits the general format takes over
        {"0.00", 1e20, "1E20"},
    };
    // The row name joins the mask with the value printed to 17 significant digits. That is enough
    // to tell any two doubles apart, so rows that share a mask still get distinct names.
    for (const Case &c : cases)
        QTest::addRow("%s | %.17g", c.mask, c.value)
            << QString::fromUtf8(c.mask) << c.value << QString::fromUtf8(c.expected);
}

void TestFormat::formatFloat()
{
    QFETCH(QString, mask);
    QFETCH(double, value);
    QFETCH(QString, expected);
    // `FormatFloat` takes the mask first and the value second.
    QCOMPARE(FormatFloat(mask, value), expected);
}

// Per these rows, `FloatToStr` keeps 15 significant digits. 0.1 + 0.2 has binary noise past that
// point, so it shows as "0,3". 999999999999999 (15 digits) stays fixed, while 1e15 needs 16 digits
// and switches to the `1E15` exponent form.
void TestFormat::floatToStr_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("decimal comma") << 1234.5 << "1234,5";
    QTest::newRow("negative") << -2.5 << "-2,5";
    QTest::newRow("binary noise hidden") << 0.1 + 0.2 << "0,3";
    QTest::newRow("15 digits") << 1.0 / 3 << "0,333333333333333";
    QTest::newRow("15 digits rounded") << 2.0 / 3 << "0,666666666666667";
    QTest::newRow("integer") << 100.0 << "100";
    QTest::newRow("15 integer digits") << 999999999999999.0 << "999999999999999";
    QTest::newRow("16 integer digits") << 1e15 << "1E15";
    QTest::newRow("large") << 123456789012345678.0 << "1,23456789012346E17";
    QTest::newRow("small fixed") << 0.00001 << "0,00001";
    QTest::newRow("small exponent") << 1.5e-7 << "1,5E-7";
    QTest::newRow("cents") << 1234567.891 << "1234567,891";
}

void TestFormat::floatToStr()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(FloatToStr(value), expected);
}

void TestFormat::floatToStrF_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("expected");
    // The format enum is stored in an int column so the table needs no registered metatype. It is
    // cast back to `TFloatFormat` when the row is checked.
    const int number = int(TFloatFormat::ffNumber), fixed = int(TFloatFormat::ffFixed),
              currency = int(TFloatFormat::ffCurrency), exponent = int(TFloatFormat::ffExponent),
              general = int(TFloatFormat::ffGeneral);
    QTest::newRow("number") << 1234.5 << number << 18 << 2 << "1.234,50";
    QTest::newRow("number negative") << -1234.5 << number << 18 << 2 << "-1.234,50";
    QTest::newRow("number zero") << 0.0 << number << 18 << 2 << "0,00";
    QTest::newRow("number half cent") << 0.125 << number << 18 << 2 << "0,13";
    QTest::newRow("number negative half cent") << -0.125 << number << 18 << 2 << "-0,13";
    QTest::newRow("number rounds to zero") << -0.004 << number << 18 << 2 << "0,00";
    QTest::newRow("number millions") << 1234567.891 << number << 18 << 2 << "1.234.567,89";
    QTest::newRow("fixed") << 1234.5 << fixed << 18 << 2 << "1234,50";
    QTest::newRow("fixed no decimals") << 0.5 << fixed << 18 << 0 << "1";
    // The precision of 15 is below the 21 integer digits of 1e20, so fixed notation gives way to
    // the general form "1E20".
    QTest::newRow("fixed too many digits") << 1e20 << fixed << 15 << 2 << "1E20";
    QTest::newRow("currency") << 1234.5 << currency << 18 << 2 << "R$ 1.234,50";
    QTest::newRow("currency negative") << -1234.5 << currency << 18 << 2 << "-R$ 1.234,50";
    QTest::newRow("currency zero") << 0.0 << currency << 18 << 2 << "R$ 0,00";
    // With the exponent format, precision counts significant digits (1234.5 becomes 1,235) and
    // digits sets the minimum exponent width (03).
    QTest::newRow("exponent") << 1234.5 << exponent << 4 << 2 << "1,235E+03";
    QTest::newRow("general calculator") << 2.0 / 3 << general << 15 << 0 << "0,666666666666667";
}

void TestFormat::floatToStrF()
{
    QFETCH(double, value);
    QFETCH(int, format);
    QFETCH(int, precision);
    QFETCH(int, digits);
    QFETCH(QString, expected);
    QCOMPARE(FloatToStrF(value, TFloatFormat(format), precision, digits), expected);
}

// `RoundDecimal` rounds half away from zero on the stored binary value, as the rows show: 2.5 goes
// to 3 and -2.5 to -3, but 1.005 goes to 1.0 because its double lies just below 1.005.
void TestFormat::roundDecimal_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("expected");
    QTest::newRow("half up") << 0.125 << 2 << 0.13;
    QTest::newRow("half away from zero") << -0.125 << 2 << -0.13;
    QTest::newRow("binary below half") << 1.005 << 2 << 1.0;
    QTest::newRow("cents") << 1234567.891 << 2 << 1234567.89;
    QTest::newRow("units") << 2.5 << 0 << 3.0;
    QTest::newRow("negative units") << -2.5 << 0 << -3.0;
    QTest::newRow("four decimals") << 0.00005 << 4 << 0.0001;
}

void TestFormat::roundDecimal()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, expected);
    QCOMPARE(RoundDecimal(value, decimals), expected);
}

// The accepted input uses a decimal comma with an optional sign and exponent, and allows blanks
// around the number.
void TestFormat::strToFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("decimal comma") << "1234,5" << 1234.5;
    QTest::newRow("blanks and sign") << "  -1,5  " << -1.5;
    QTest::newRow("plus") << "+2" << 2.0;
    QTest::newRow("no integer part") << ",5" << 0.5;
    QTest::newRow("no fraction") << "5," << 5.0;
    QTest::newRow("exponent") << "1,5E3" << 1500.0;
    QTest::newRow("negative exponent") << "1e-2" << 0.01;
    // An exponent too small to represent is accepted and gives 0, while one too large ("1E400"
    // among the error rows) is rejected.
    QTest::newRow("underflow") << "1E-400" << 0.0;
}

// Both the throwing and the `Try` form are checked, so they must agree on every accepted text.
void TestFormat::strToFloat()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(StrToFloat(text), expected);
    double value = 0;
    QVERIFY(TryStrToFloat(text, value));
    QCOMPARE(value, expected);
}

// Every row here must make `StrToFloat` throw, `TryStrToFloat` return false and `StrToFloatDef`
// return its default. That includes grouped input ("1.234,5") and a decimal point in place of the
// comma.
void TestFormat::strToFloatErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("grouping") << "1.234,5";
    QTest::newRow("point") << "1234.5";
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << " ";
    QTest::newRow("letters") << "abc";
    QTest::newRow("two commas") << "1,2,3";
    QTest::newRow("exponent without digits") << "1E";
    QTest::newRow("sign alone") << "-";
    QTest::newRow("inner blank") << "1 2";
    QTest::newRow("currency") << "R$ 5";
    QTest::newRow("overflow") << "1E400";
}

void TestFormat::strToFloatErrors()
{
    QFETCH(QString, text);
    QCOMPARE(errorOf([&] { StrToFloat(text); }),
             QStringLiteral("'%1' is not a valid floating point value").arg(text));
    // Only the return value of `TryStrToFloat` is checked; the preset 7 is not compared
    // afterwards.
    double value = 7;
    QVERIFY(!TryStrToFloat(text, value));
    QCOMPARE(StrToFloatDef(text, 7.5), 7.5);
}

// Per the rows, leading blanks and a sign are accepted, and hexadecimal may be written with a `$`
// or `0x` prefix ($FF = 255, 0x10 = 16). The bounds are the full 32-bit range.
void TestFormat::strToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("plain") << "123" << 123;
    QTest::newRow("leading blanks and sign") << "  -45" << -45;
    QTest::newRow("plus") << "+7" << 7;
    QTest::newRow("hex dollar") << "$FF" << 255;
    QTest::newRow("hex 0x") << "0x10" << 16;
    QTest::newRow("largest") << "2147483647" << 2147483647;
    // 2147483648 does not fit in an int, so the literal is built as a long long and narrowed.
    // Negating an int literal of that size is not possible.
    QTest::newRow("smallest") << "-2147483648" << int(-2147483648LL);
}

void TestFormat::strToInt()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(StrToInt(text), expected);
    QCOMPARE(StrToIntDef(text, 99), expected);
}

// A trailing blank is rejected even though leading blanks are accepted. One past either 32-bit
// bound must fail rather than wrap.
void TestFormat::strToIntErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("trailing blank") << "12 ";
    QTest::newRow("decimal") << "1,5";
    QTest::newRow("grouping") << "1.000";
    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "abc";
    QTest::newRow("too large") << "2147483648";
    QTest::newRow("too small") << "-2147483649";
}

void TestFormat::strToIntErrors()
{
    QFETCH(QString, text);
    QCOMPARE(errorOf([&] { StrToInt(text); }),
             QStringLiteral("'%1' is not a valid integer value").arg(text));
    QCOMPARE(StrToIntDef(text, 99), 99);
}

// Each row gives an input text, the date it must parse to and the text `DateToStr` shows for that
// date. Per the rows, day and month may have one digit and blanks are allowed around each part. A
// two-digit year lands in this century for 13 and the last one for 99.
void TestFormat::dates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("shown");
    QTest::newRow("full") << "05/03/2013" << QDate(2013, 3, 5) << "05/03/2013";
    QTest::newRow("single digits") << "5/3/2013" << QDate(2013, 3, 5) << "05/03/2013";
    QTest::newRow("blanks") << " 5 / 3 / 2013 " << QDate(2013, 3, 5) << "05/03/2013";
    QTest::newRow("leap day") << "29/02/2024" << QDate(2024, 2, 29) << "29/02/2024";
    QTest::newRow("two-digit year, this century") << "05/03/13" << QDate(2013, 3, 5) << "05/03/2013";
    QTest::newRow("two-digit year, last century") << "31/12/99" << QDate(1999, 12, 31) << "31/12/1999";
    QTest::newRow("four digits of a small year") << "01/01/0005" << QDate(5, 1, 1) << "01/01/0005";
    QTest::newRow("last day") << "31/12/9999" << QDate(9999, 12, 31) << "31/12/9999";
}

void TestFormat::dates()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QFETCH(QString, shown);
    QCOMPARE(StrToDate(text), date);
    QCOMPARE(DateToStr(date), shown);
    // Checks the round trip: formatting a date and parsing the text back must give the same date.
    QCOMPARE(StrToDate(DateToStr(date)), date);
}

// Each row must make `StrToDate` throw and `StrToDateDef` return the fallback. Impossible days,
// other separators and trailing text all count as invalid.
void TestFormat::dateErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("not a leap year") << "29/02/2023";
    QTest::newRow("month 13") << "01/13/2024";
    QTest::newRow("separator without year") << "5/3/";
    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "ontem";
    QTest::newRow("five-digit year") << "01/01/20245";
    QTest::newRow("dashes") << "05-03-2013";
    QTest::newRow("time after date") << "05/03/2013 10:00";
}

void TestFormat::dateErrors()
{
    QFETCH(QString, text);
    // The expected message wraps the input in doubled single quotes, unlike the number messages.
    QCOMPARE(errorOf([&] { StrToDate(text); }), QStringLiteral("''%1'' is not a valid date").arg(text));
    const QDate fallback(2000, 1, 1);
    QCOMPARE(StrToDateDef(text, fallback), fallback);
}

// A day and month alone take the year from today's date, so the expected date is built from
// `currentDate()` when the test runs.
void TestFormat::twoNumberDateTakesCurrentYear()
{
    QCOMPARE(StrToDate("5/3"), QDate(QDate::currentDate().year(), 3, 5));
}

// A null `QDate` or `QDateTime` prints as 30/12/1899, and parsing that text gives a null value
// again. The date and date-time functions and `FormatDateTime` must all agree on this.
void TestFormat::nullDate()
{
    QCOMPARE(DateToStr(QDate()), QStringLiteral("30/12/1899"));
    QVERIFY(StrToDate("30/12/1899").isNull());
    QCOMPARE(DateTimeToStr(QDateTime()), QStringLiteral("30/12/1899"));
    QVERIFY(StrToDateTime("30/12/1899").isNull());
    QCOMPARE(FormatDateTime("dd/mm/yyyy", QDate()), QStringLiteral("30/12/1899"));
}

// Every format is applied to the same timestamp of 5 March 2013, 14:07:09.045. Per the rows, `mm`
// right after an hour means minutes, `n` is always minutes, and the longer `d` runs give day names
// and the short and long dates.
void TestFormat::formatDateTime_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("matrix page header") << "dd/mm/yyyy  -  hh:mm:ss" << "05/03/2013  -  14:07:09";
    QTest::newRow("unpadded") << "d/m/yy h:n:s" << "5/3/13 14:7:9";
    QTest::newRow("names") << "ddd dddd mmm mmmm" << "ter terça-feira mar março";
    QTest::newRow("literals") << "d 'de' mmmm \"de\" yyyy" << "5 de março de 2013";
    QTest::newRow("minutes after hours") << "hh:mm" << "14:07";
    // With `am/pm` the hour is shown on a 12-hour clock, so 14 becomes 2 followed by "pm".
    QTest::newRow("twelve-hour clock") << "h:nn am/pm" << "2:07 pm";
    QTest::newRow("short date") << "ddddd" << "05/03/2013";
    QTest::newRow("long date") << "dddddd" << "terça-feira, 5 de março de 2013";
    QTest::newRow("date and time") << "c" << "05/03/2013 14:07:09";
    QTest::newRow("times") << "t | tt" << "14:07 | 14:07:09";
    QTest::newRow("milliseconds") << "ss.zzz" << "09.045";
}

void TestFormat::formatDateTime()
{
    QFETCH(QString, format);
    QFETCH(QString, expected);
    // The 45 ms appear as "045" under `zzz`.
    const QDateTime stamp(QDate(2013, 3, 5), QTime(14, 7, 9, 45));
    QCOMPARE(FormatDateTime(format, stamp), expected);
}

// Tests whole date-time text: the time part is omitted at midnight, a time alone is placed on
// 30/12/1899, and an hour of 25 is rejected with the date-and-time message.
void TestFormat::dateTimeText()
{
    const QDateTime stamp(QDate(2013, 3, 5), QTime(14, 7, 9));
    QCOMPARE(DateTimeToStr(stamp), QStringLiteral("05/03/2013 14:07:09"));
    QCOMPARE(DateTimeToStr(QDateTime(QDate(2013, 3, 5), QTime(0, 0))), QStringLiteral("05/03/2013"));
    QCOMPARE(StrToDateTime("05/03/2013 14:07:09"), stamp);
    QCOMPARE(StrToDateTime("05/03/2013"), QDateTime(QDate(2013, 3, 5), QTime(0, 0)));
    QCOMPARE(StrToDateTime("14:07"), QDateTime(QDate(1899, 12, 30), QTime(14, 7)));
    QCOMPARE(errorOf([] { StrToDateTime("05/03/2013 25:00"); }),
             QStringLiteral("''05/03/2013 25:00'' is not a valid date and time"));
    QCOMPARE(FormatDateTime("dd/mm/yyyy", QDate(2013, 12, 31)), QStringLiteral("31/12/2013"));
}

// `QuotedStr` wraps the text in single quotes and doubles every quote inside it. That keeps the
// whole input one SQL string literal, so the third case stays a single literal. An empty text
// gives just the two quotes.
void TestFormat::quotedStr()
{
    QCOMPARE(QuotedStr("D'Ávila"), QStringLiteral("'D''Ávila'"));
    QCOMPARE(QuotedStr(""), QStringLiteral("''"));
    QCOMPARE(QuotedStr("'; DROP TABLE X --"), QStringLiteral("'''; DROP TABLE X --'"));
}

// The formatting functions need no widgets, so the test runs under a non-GUI application object.
QTEST_GUILESS_MAIN(TestFormat)
#include "test_format.moc"

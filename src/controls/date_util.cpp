/*
 * Reads, checks and builds dates for the date controls. Parsing first takes each part from the
 * positions its letters hold in the format. If that fails, it scans two or three numbers between
 * date separators in the format's date order. Two-digit years are widened through ExpandYear, and
 * every result must pass IsValidDate. Today() can be redirected through SetTodaySource, and the
 * current year, blank-part defaults and year expansion all follow it. StrToDateFmt throws on
 * unreadable text, while StrToDateFmtDef returns its default.
 */
#include "controls/date_util.h"

#include "platform/text/error.h"
#include "platform/text/format.h"

#include <algorithm>

// Computed once at static initialization, ignoring case: "dd/mm/yyyy" counts as four-digit.
const bool FourDigitYear = QString::fromUtf16(platform::ShortDateFormat).toUpper().contains(u"YYYY");

namespace {

TodaySource &todaySource()
{
    // A function-local static, built on first use, so the source is ready whatever the order of
    // static initialization.
    static TodaySource source;
    return source;
}

constexpr int daysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Marks an empty or unreadable part. IsValidDate rejects it, because every part must be at least
// 1.
constexpr int blankPart = -1;

// The characters of `text` under the first run of `count` letters `letter`
// in `format`, blanks skipped. Returns false when the format has no such run
// or the text is longer than the format (the part then keeps its default).
bool extractPart(const QString &format, const QString &text, QChar letter, int count, QString &taken)
{
    if (text.length() > format.length())
        return false;
    const QString upper = format.toUpper();
    // For example, a three-'M' run exists in "DD/MMM/YYYY" at position 3. "DD/MM/YYYY" has none,
    // so the call returns false.
    const int pos = upper.indexOf(QString(count, letter));
    if (pos < 0)
        return false;
    const int length = std::min(format.length(), text.length());
    taken.clear();
    // Copies text characters while the format letter continues, dropping spaces. With "DD/MM/YYYY"
    // and " 5/03/2024", the day run gives "5".
    for (int i = pos; i < length && upper.at(i) == letter && taken.length() < 20; ++i) {
        if (text.at(i) != u' ')
            taken += text.at(i);
    }
    return true;
}

int numberPart(const QString &taken)
{
    if (taken.isEmpty())
        return blankPart;
    bool ok = false;
    const int value = taken.toInt(&ok);
    return ok ? value : blankPart;
}

int monthNamePart(const QString &taken)
{
    if (taken.isEmpty())
        return blankPart;
    // Compared without case: the first month from 1 to 12 whose long name starts with the text
    // wins, so with English names "Ju" is June.
    for (int m = 1; m <= 12; ++m) {
        const QString name = platform::LongMonthName(m);
        if (taken.length() <= name.length()
            && QString::compare(name.left(taken.length()), taken, Qt::CaseInsensitive) == 0)
            return m;
    }
    return blankPart;
}

// Reading the text by the positions of the format's parts.
bool extractDate(const QString &format, const QString &text, int &year, int &month, int &day)
{
    QString taken;
    month = 0;
    if (extractPart(format, text, u'M', 3, taken))
        month = monthNamePart(taken);
    // A format with a three-letter month run never reads a numeric month, because a failed name
    // gives -1 rather than 0.
    if (month == 0) {
        if (extractPart(format, text, u'M', 1, taken))
            month = numberPart(taken);
    }
    // Parts missing from the format default to day 1 and the current year.
    day = 1;
    if (extractPart(format, text, u'D', 1, taken))
        day = numberPart(taken);
    year = CurrentYear();
    if (extractPart(format, text, u'Y', 1, taken))
        year = numberPart(taken);
    // A blank year is refused rather than turned into a year of the last century.
    if (year != blankPart)
        year = ExpandYear(year);
    return IsValidDate(year, month, day);
}

struct Scanner {
    const QString &text;
    int pos = 0;

    void skipBlanks()
    {
        while (pos < text.length() && text.at(pos) == u' ')
            ++pos;
    }
    bool number(int &value)
    {
        skipBlanks();
        int digits = 0;
        value = 0;
        // Reads at most four digits after any blanks: " 12345" yields 1234 and leaves "5" unread.
        while (pos < text.length() && digits < 4 && text.at(pos) >= u'0' && text.at(pos) <= u'9') {
            value = value * 10 + (text.at(pos).unicode() - u'0');
            ++pos;
            ++digits;
        }
        return digits > 0;
    }
    bool separator()
    {
        skipBlanks();
        if (pos < text.length() && text.at(pos) == platform::DateSeparator) {
            ++pos;
            return true;
        }
        return false;
    }
};

// Free reading of two or three numbers between date separators, in the
// format's date order; two numbers are a date of the current year.
bool scanDate(const QString &format, const QString &text, int &year, int &month, int &day)
{
    const TDateOrder order = DateOrder(format);
    Scanner s{text};
    int n1 = 0, n2 = 0, n3 = 0;
    // At least two numbers with a separator between them are required, so "5" alone fails.
    if (!s.number(n1) || !s.separator() || !s.number(n2))
        return false;
    if (s.separator()) {
        if (!s.number(n3))
            return false;
        switch (order) {
        // In day-month-year order, "5/3/24" gives day 5, month 3 and year 24 before expansion.
        case TDateOrder::doDMY: day = n1; month = n2; year = n3; break;
        case TDateOrder::doMDY: month = n1; day = n2; year = n3; break;
        case TDateOrder::doYMD: year = n1; month = n2; day = n3; break;
        }
        year = ExpandYear(year);
        // A single trailing separator is allowed.
        s.separator();
    } else {
        if (order == TDateOrder::doDMY) {
            day = n1;
            month = n2;
        } else {
            month = n1;
            day = n2;
        }
        year = CurrentYear();
    }
    s.skipBlanks();
    // Anything left unread after trailing blanks rejects the text, so "5/3/2024x" fails.
    return s.pos == text.length() && IsValidDate(year, month, day);
}

} // namespace

void SetTodaySource(TodaySource source)
{
    todaySource() = std::move(source);
}

QDate Today()
{
    return todaySource() ? todaySource()() : QDate::currentDate();
}

int CurrentYear()
{
    return Today().year();
}

TDayOfWeekName DayOfWeekName(const QDate &date)
{
    // Qt numbers Monday 1 through Sunday 7. Modulo 7 turns Sunday into 0, and WeekdayShortName
    // turns 0 back into 7.
    return TDayOfWeekName(date.dayOfWeek() % 7);
}

QString WeekdayShortName(TDayOfWeekName day)
{
    return platform::ShortDayName(day == Sun ? 7 : int(day));
}

bool IsLeapYear(int year)
{
    // 1900 is not a leap year, while 2000 and 2024 are.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysPerMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : daysInMonth[month - 1];
}

bool IsValidDate(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1
           && day <= DaysPerMonth(year, month);
}

bool IsValidDateValue(const QDate &date)
{
    return date.isValid() && IsValidDate(date.year(), date.month(), date.day());
}

int ExpandYear(int year)
{
    if (year >= 100)
        return year;
    // Years under 100 go into the hundred years starting CenturyOffset years before today's year.
    // With a window start of 1950, 49 becomes 1949, which is below 1950, so it becomes 2049. 75
    // becomes 1975.
    const int windowStart = CurrentYear() - CenturyOffset;
    year += windowStart / 100 * 100;
    if (year < windowStart)
        year += 100;
    return year;
}

TDateOrder DateOrder(const QString &format)
{
    // The first D, M, Y or E letter decides the order: "yyyy-MM-dd" gives year-month-day. A format
    // with none of them gives day-month-year.
    for (QChar c : format) {
        switch (c.toUpper().unicode()) {
        case u'D': return TDateOrder::doDMY;
        case u'E':
        case u'Y': return TDateOrder::doYMD;
        case u'M': return TDateOrder::doMDY;
        default: break;
        }
    }
    return TDateOrder::doDMY;
}

QString DefDateFormat(bool fourDigitYear)
{
    // Always slash-separated, in the platform's date order.
    switch (DateOrder(QString::fromUtf16(platform::ShortDateFormat))) {
    case TDateOrder::doMDY: return fourDigitYear ? QStringLiteral("MM/DD/YYYY") : QStringLiteral("MM/DD/YY");
    case TDateOrder::doYMD: return fourDigitYear ? QStringLiteral("YYYY/MM/DD") : QStringLiteral("YY/MM/DD");
    case TDateOrder::doDMY: break;
    }
    return fourDigitYear ? QStringLiteral("DD/MM/YYYY") : QStringLiteral("DD/MM/YY");
}

QString DefDateMask(QChar blanksChar, bool fourDigitYear)
{
    QString mask;
    // A four-digit year gets its wider field first only in year-month-day order. The blanks
    // character is appended as the mask's third field.
    if (!fourDigitYear)
        mask = QStringLiteral("!99/99/99;1;");
    else if (DateOrder(QString::fromUtf16(platform::ShortDateFormat)) == TDateOrder::doYMD)
        mask = QStringLiteral("!9999/99/99;1;");
    else
        mask = QStringLiteral("!99/99/9999;1;");
    return mask + blanksChar;
}

bool TryStrToDateFmt(const QString &format, const QString &text, QDate &date)
{
    // Only a truly empty string is a null date. A masked edit's blank text is not empty and fails
    // to parse instead.
    if (text.isEmpty()) {
        date = QDate();
        return true;
    }
    int year = 0, month = 0, day = 0;
    // The positional reading comes first. The free scan is tried only when it fails.
    if (!extractDate(format, text, year, month, day) && !scanDate(format, text, year, month, day))
        return false;
    const QDate result(year, month, day);
    if (!result.isValid())
        return false;
    date = result;
    return true;
}

QDate StrToDateFmt(const QString &format, const QString &text)
{
    QDate date;
    if (!TryStrToDateFmt(format, text, date))
        throw platform::Error(QStringLiteral("''%1'' is not a valid date").arg(text));
    return date;
}

QDate StrToDateFmtDef(const QString &format, const QString &text, const QDate &defaultDate)
{
    QDate date;
    return TryStrToDateFmt(format, text, date) ? date : defaultDate;
}

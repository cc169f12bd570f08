#pragma once

// Date arithmetic and parsing shared by the date edit and the calendar.
//
// A null QDate is the system's date 0 (no date). The fixed Brazilian
// settings apply: short date format dd/mm/yyyy, date separator "/",
// Portuguese month and weekday names. "Today" comes from a replaceable
// source so that tests can pin the current date.

#include <QDate>
#include <QString>
#include <functional>

// Two-digit years fall in the 100 years that begin this many years before
// the current year.
inline constexpr int CenturyOffset = 60;

// True when the short date format shows the year with four digits.
extern const bool FourDigitYear;

// Where "today" comes from. An empty function restores the clock.
using TodaySource = std::function<QDate()>;
void SetTodaySource(TodaySource source);
QDate Today();
int CurrentYear();

// Weekday of the first column of a calendar and sets of weekdays.
enum TDayOfWeekName { Sun, Mon, Tue, Wed, Thu, Fri, Sat };
using TDaysOfWeek = unsigned; // bit (1 << TDayOfWeekName) per day
constexpr TDaysOfWeek DaysOfWeek(std::initializer_list<TDayOfWeekName> days)
{
    TDaysOfWeek set = 0;
    for (TDayOfWeekName day : days)
        set |= 1u << day;
    return set;
}
constexpr bool InDaysOfWeek(TDaysOfWeek set, TDayOfWeekName day) { return set & (1u << day); }
// The weekday of a date counted from Sunday = 0.
TDayOfWeekName DayOfWeekName(const QDate &date);

// The short weekday name of the fixed settings ("dom", "seg", ...).
QString WeekdayShortName(TDayOfWeekName day);

bool IsLeapYear(int year);
int DaysPerMonth(int year, int month);
bool IsValidDate(int year, int month, int day);
bool IsValidDateValue(const QDate &date);

// A year below 100 is placed within the century window; others unchanged.
int ExpandYear(int year);

enum class TDateOrder { doMDY, doDMY, doYMD };
// Decided by the first of the letters D, E, M, Y met in the format.
TDateOrder DateOrder(const QString &format);

// "DD/MM/YYYY" (four digits) or "DD/MM/YY" for the fixed day-month-year settings.
QString DefDateFormat(bool fourDigitYear);
// "!99/99/9999;1;" plus the blanks character, or "!99/99/99;1;" plus it.
QString DefDateMask(QChar blanksChar, bool fourDigitYear);

// Reads a date typed under a format such as "DD/MM/YYYY": first by the
// format's positions (blanks inside a part are skipped), then by scanning
// two or three numbers between date separators. An empty text is date 0.
// Raises platform::Error "''%s'' is not a valid date" on failure.
QDate StrToDateFmt(const QString &format, const QString &text);
// The same, returning the default on failure.
QDate StrToDateFmtDef(const QString &format, const QString &text, const QDate &defaultDate);
// Parses without raising; false when the text is not a valid date.
bool TryStrToDateFmt(const QString &format, const QString &text, QDate &date);


#pragma once

// The framework's number, date and text routines, with the fixed Brazilian
// settings the system assumes whatever the machine's locale: decimal ",",
// thousands ".", short date dd/mm/yyyy, currency "R$ " with 2 decimals.
// Conversion failures raise platform::Error with the framework's texts.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace platform {
inline constexpr QChar DecimalSeparator = u',';
inline constexpr QChar ThousandSeparator = u'.';
inline constexpr char16_t CurrencyString[] = u"R$";
inline constexpr int CurrencyDecimals = 2;
inline constexpr char16_t ShortDateFormat[] = u"dd/mm/yyyy";
inline constexpr char16_t LongDateFormat[] = u"dddd, d' de 'mmmm' de 'yyyy";
inline constexpr char16_t ShortTimeFormat[] = u"hh:mm";
inline constexpr char16_t LongTimeFormat[] = u"hh:mm:ss";
inline constexpr QChar DateSeparator = u'/';
inline constexpr QChar TimeSeparator = u':';
// Where the currency string goes: 2 is "R$ 1" (string, blank, amount).
inline constexpr int CurrencyFormat = 2;
// Negative amounts: 9 is "-R$ 1" (minus, string, blank, amount).
inline constexpr int NegCurrFormat = 9;
// Two-digit years typed into a date fall in the 100 years that begin this
// many years before the current one.
inline constexpr int TwoDigitYearCenturyWindow = 50;

// Portuguese month (1-12) and weekday names; the weekday follows
// QDate::dayOfWeek (1 Monday .. 7 Sunday).
QString LongMonthName(int month);
QString ShortMonthName(int month);
QString LongDayName(int dayOfWeek);
QString ShortDayName(int dayOfWeek);
} // namespace platform

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Masks: "0" digit, "#" optional digit, "." decimal point, "," thousands
// grouping, "E+"/"E-" exponent, quoted literals, ";" sections (positive;
// negative;zero). Rounding: the value's 18-significant-digit decimal
// expansion, halves away from zero.
QString FormatFloat(const QString &format, double value);
// FormatFloat under the name the framework gives it for currency values.
QString FormatCurr(const QString &format, double value);
// Shortest text of the value to 15 significant digits, "," decimal; the
// exponent form ("1E20", "1,5E-7") past 15 integer digits or below 0,00001.
QString FloatToStr(double value);
// ffGeneral: as FloatToStr with `precision` digits and at least `digits`
// exponent digits. ffExponent: "-d,dddE+dddd". ffFixed / ffNumber: `digits`
// decimals, ffNumber with thousands separators. ffCurrency: as ffNumber with
// the currency string, "R$ 1.234,50" and "-R$ 1.234,50". A value with more
// integer digits than `precision` falls back to ffGeneral.
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
// The general format of the value rounded to 4 decimals (no currency string).
QString CurrToStr(double value);

// "'%s' is not a valid floating point value"; no grouping accepted.
double StrToFloat(const QString &text);
bool TryStrToFloat(const QString &text, double &value);
double StrToFloatDef(const QString &text, double defaultValue);
// "'%s' is not a valid integer value"
// Leading blanks, a sign, decimal digits or "$"/"0x" hexadecimal.
int StrToInt(const QString &text);
bool TryStrToInt(const QString &text, int &value);
int StrToIntDef(const QString &text, int defaultValue);
qint64 StrToInt64(const QString &text);
qint64 StrToInt64Def(const QString &text, qint64 defaultValue);
QString IntToStr(qint64 value);

// dd/mm/yyyy; a null date (the system's date 0) is 30/12/1899.
QString DateToStr(const QDate &date);
QString DateTimeToStr(const QDateTime &dateTime);
// "''%s'' is not a valid date"
// Accepts d/m/y, d/m (current year) and two-digit years; "30/12/1899"
// gives the null date.
QDate StrToDate(const QString &text);
bool TryStrToDate(const QString &text, QDate &date);
QDate StrToDateDef(const QString &text, const QDate &defaultValue);
// A date, optionally followed by h:mm[:ss[.zzz]];
// "''%s'' is not a valid date and time".
QDateTime StrToDateTime(const QString &text);
QString TimeToStr(const QTime &time);
// Framework date-time format strings: d dd ddd dddd m mm mmm mmmm yy yyyy
// h hh n nn s ss, "/" and ":" separators, quoted literals.
QString FormatDateTime(const QString &format, const QDateTime &dateTime);
QString FormatDateTime(const QString &format, const QDate &date);

// The text inside single quotes, inner single quotes doubled.
QString QuotedStr(const QString &text);

// Rounds as the formatting routines do: decimal expansion to 18
// significant digits, then halves away from zero.
double RoundDecimal(double value, int decimals);

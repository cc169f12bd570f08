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
} // namespace platform

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Masks: "0" digit, "#" optional digit, "." decimal point, "," thousands
// grouping, "E+"/"E-" exponent, quoted literals, ";" sections (positive;
// negative;zero). Rounding: the value's 18-significant-digit decimal
// expansion, halves away from zero.
QString FormatFloat(const QString &format, double value);
// Shortest text that reads back the same value, 15 significant digits, "," decimal.
QString FloatToStr(double value);
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
QString CurrToStr(double value);

// "'%s' is not a valid floating point value"; no grouping accepted.
double StrToFloat(const QString &text);
bool TryStrToFloat(const QString &text, double &value);
double StrToFloatDef(const QString &text, double defaultValue);
// "'%s' is not a valid integer value"
int StrToInt(const QString &text);
int StrToIntDef(const QString &text, int defaultValue);
QString IntToStr(qint64 value);

// dd/mm/yyyy; a null date (the system's date 0) is 30/12/1899.
QString DateToStr(const QDate &date);
QString DateTimeToStr(const QDateTime &dateTime);
// "''%s'' is not a valid date"
QDate StrToDate(const QString &text);
QDateTime StrToDateTime(const QString &text);
// Framework date-time format strings: d dd ddd dddd m mm mmm mmmm yy yyyy
// h hh n nn s ss, "/" and ":" separators, quoted literals.
QString FormatDateTime(const QString &format, const QDateTime &dateTime);
QString FormatDateTime(const QString &format, const QDate &date);

// The text inside single quotes, inner single quotes doubled.
QString QuotedStr(const QString &text);

// Rounds as the formatting routines do: decimal expansion to 18
// significant digits, then halves away from zero.
double RoundDecimal(double value, int decimals);

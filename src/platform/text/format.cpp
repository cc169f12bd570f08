/*
 * Converts numbers and dates to text and back under the fixed separators and names of format.h. A
 * double first becomes a Decimal: expand() takes its exact decimal expansion to 18 significant
 * digits, and rounded() cuts it to a precision and a count of decimals, half away from zero. The
 * text builders (generalText, exponentText, integerText with fractionText, and applySection for
 * masks) then write those digits. Masks are split into sections by sectionsOf, measured by scan,
 * and written by applySection. Parsing is done by hand: parseFloat rebuilds a plain ASCII number
 * for from_chars, and parseInteger checks overflow at each digit. Dates are read by scanDate and
 * scanTime and written by appendFormatted, which recurses into the standard formats.
 */
#include "platform/text/format.h"

#include "platform/text/error.h"

#include <QTime>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>

namespace {

using platform::CurrencyString;
using platform::DecimalSeparator;
using platform::ThousandSeparator;

// ---------------------------------------------------------------------------
// Decimal digits of a double
// ---------------------------------------------------------------------------

// |value| = 0.d1 d2 d3 ... x 10^exponent; no leading or trailing zero digits,
// and no digits at all for zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    // The power of ten just above the first digit. For example 123.45 is digits "12345" with
    // exponent 3, and 0.05 is digits "5" with exponent -1.
    int exponent = 0;

    bool isZero() const { return digits.empty(); }
};

// The most significant digits any conversion keeps.
constexpr int MaxDigits = 18;

void stripTrailingZeros(Decimal &d)
{
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    // Resets a zero's exponent to 0, so isZero values always look alike.
    if (d.digits.empty())
        d.exponent = 0;
}

// Keeps `count` leading digits of `d`, rounding half away from zero on the
// digit that follows them.
void keepDigits(Decimal &d, int count)
{
    if (count >= int(d.digits.size()))
        return;
    // A negative count means even the first digit lies below the half-unit of the last place kept.
    // For example 0.0004 with two decimals gives count -1 and becomes zero.
    if (count < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    // Example: 0.006 with two decimals gives count 0. The digit '6' rounds up and leaves no
    // digits, so the branch below inserts '1' and the exponent becomes -1, which is 0.01.
    const bool up = d.digits[size_t(count)] >= '5';
    d.digits.resize(size_t(count));
    if (up) {
        int i = count - 1;
        while (i >= 0 && d.digits[size_t(i)] == '9') {
            d.digits[size_t(i)] = '0';
            --i;
        }
        // Every kept digit was a 9 and carried. For example 0.995 kept to 2 digits becomes "00"
        // and then "100" with the exponent one higher, which strips to 1.0.
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[size_t(i)];
        }
    }
    stripTrailingZeros(d);
}

// Scientific text of `a` with `precision` digits after the first one, split
// into its digits and the power of ten of the first digit.
void scientificDigits(double a, int precision, std::string &digits, int &power)
{
    // Large enough for the 780-digit scientific text of the fallback below.
    char buf[1000];
    const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, precision);
    const std::string_view s(buf, size_t(r.ptr - buf));
    const size_t e = s.find('e');
    // Takes the first digit and every digit after the point, skipping the "." at index 1. For
    // example "1.25e+02" gives digits "125" and power 2.
    digits.assign(1, s[0]);
    if (e > 2)
        digits.append(s.substr(2, e - 2));
    size_t p = e + 1;
    const bool negativePower = s[p] == '-';
    if (s[p] == '-' || s[p] == '+')
        ++p;
    int value = 0;
    std::from_chars(s.data() + p, s.data() + s.size(), value);
    power = negativePower ? -value : value;
}

// The value's decimal expansion to 18 significant digits, the last one
// rounded half away from zero on the exact expansion.
Decimal expand(double value)
{
    Decimal d;
    // signbit keeps the sign of -0.0. The digits stay empty, so the value still prints as plain
    // zero.
    d.negative = std::signbit(value);
    const double a = std::fabs(value);
    // Zero, infinity and NaN come back as an empty Decimal; the public routines catch non-finite
    // values before they get here.
    if (a == 0 || !std::isfinite(a))
        return d;
    std::string digits;
    int power = 0;
    // 41 digits decide the 19th exactly unless the rounding of the 41st
    // carried into it (digits 20 to 41 all zero afterwards); then take the
    // whole expansion, which a double never makes longer than 767 digits.
    scientificDigits(a, 40, digits, power);
    if (digits.find_first_not_of('0', MaxDigits + 1) == std::string::npos)
        scientificDigits(a, 780, digits, power);
    d.digits = digits;
    // to_chars gives the power of the form d1.d2, while Decimal uses 0.d1d2, hence the +1.
    // "1.25e+02" becomes exponent 3.
    d.exponent = power + 1;
    keepDigits(d, MaxDigits);
    stripTrailingZeros(d);
    return d;
}

// Rounds to at most `precision` significant digits and `decimals` digits
// after the decimal point.
Decimal rounded(Decimal d, int precision, int decimals)
{
    if (d.isZero())
        return d;
    // This is the count of digits up to the wanted decimal place: 123.456 has exponent 3, so two
    // decimals keep 5 digits, giving 123.46. The sum is done in long long, and callers pass 9999
    // decimals when only the precision should limit.
    const long long byDecimals = static_cast<long long>(d.exponent) + decimals;
    keepDigits(d, int(std::min<long long>(precision, byDecimals)));
    return d;
}

Decimal toDecimal(double value, int precision, int decimals)
{
    return rounded(expand(value), precision, decimals);
}

double fromDecimal(const Decimal &d)
{
    if (d.isZero())
        return 0.0;
    // Rebuilds "0.<digits>e<exponent>" and lets from_chars pick the nearest double. Digits "12346"
    // with exponent 3 read as 123.46.
    const std::string text = "0." + d.digits + "e" + std::to_string(d.exponent);
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return d.negative ? -v : v;
}

QString specialText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString padded(int number, int width)
{
    // Pads to at least `width` digits (7 at width 2 is "07"); a wider number is not cut.
    return QString::number(number).rightJustified(width, u'0');
}

// Digits of the integer part of `d` (at least "0"), grouped when asked.
QString integerText(const Decimal &d, bool thousands)
{
    QString out;
    if (d.exponent <= 0)
        return QStringLiteral("0");
    // `place` counts positions left of the point, units being 1. Positions past the stored digits
    // are trailing zeros. A separator follows each place whose count past the units is a multiple
    // of three, so 1234567 gets separators after the 1 and after the 4.
    for (int place = d.exponent; place >= 1; --place) {
        const int k = d.exponent - place;
        out += k < int(d.digits.size()) ? QChar(d.digits[size_t(k)]) : QChar(u'0');
        if (thousands && place > 1 && (place - 1) % 3 == 0)
            out += ThousandSeparator;
    }
    return out;
}

// Exactly `count` digits after the decimal point.
QString fractionText(const Decimal &d, int count)
{
    QString out;
    for (int f = 1; f <= count; ++f) {
        // Digit f after the point sits at index exponent+f-1. Negative indices are the zeros
        // between the point and the first digit: for 0.05, f=1 gives '0' and f=2 gives '5'.
        const int k = d.exponent + f - 1;
        out += (k >= 0 && k < int(d.digits.size())) ? QChar(d.digits[size_t(k)]) : QChar(u'0');
    }
    return out;
}

QString generalText(const Decimal &d, int precision, int exponentDigits)
{
    if (d.isZero())
        return QStringLiteral("0");
    QString out;
    if (d.negative)
        out += u'-';
    const int len = int(d.digits.size());
    // The value switches to exponent form when it has more integer digits than the precision, or
    // when its first digit lies below the fifth decimal place. For example 1E20 at precision 15
    // has exponent 21 and prints "1E20" at exponent width 0.
    if (d.exponent > precision || d.exponent < -4) {
        out += QChar(d.digits[0]);
        if (len > 1) {
            out += DecimalSeparator;
            out += QString::fromLatin1(d.digits.data() + 1, len - 1);
        }
        const int power = d.exponent - 1;
        out += u'E';
        if (power < 0)
            out += u'-';
        out += padded(std::abs(power), std::clamp(exponentDigits, 0, 4));
        return out;
    }
    out += integerText(d, false);
    // The separator and fraction appear only when digits reach past the units. Digits "125" with
    // exponent 1 print 1, the separator, then 25.
    if (len > d.exponent) {
        out += DecimalSeparator;
        out += fractionText(d, len - d.exponent);
    }
    return out;
}

QString exponentText(const Decimal &d, int precision, int exponentDigits)
{
    QString out;
    if (d.negative && !d.isZero())
        out += u'-';
    std::string digits = d.digits;
    // The digits were already rounded to at most `precision`, so this only pads with zeros to
    // exactly that many.
    digits.resize(size_t(precision), '0');
    out += QChar(digits[0]);
    if (precision > 1) {
        out += DecimalSeparator;
        out += QString::fromLatin1(digits.data() + 1, precision - 1);
    }
    // Zero prints with power 0. For 1234.5 at precision 3, digits "123" with exponent 4 print 1,
    // the separator, 23 and E+03 (at exponent width 2).
    const int power = d.isZero() ? 0 : d.exponent - 1;
    out += u'E';
    out += power < 0 ? u'-' : u'+';
    out += padded(std::abs(power), std::clamp(exponentDigits, 0, 4));
    return out;
}

// ---------------------------------------------------------------------------
// Masks
// ---------------------------------------------------------------------------

bool isQuote(QChar c) { return c == u'"' || c == u'\''; }

// Splits a mask into its sections at ";" outside quotes (at most three).
QStringList sectionsOf(const QString &format)
{
    QStringList sections;
    QString current;
    QChar quote;
    // Quotes only stop ";" from splitting. The quote characters stay in the section text for scan
    // and applySection.
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (isQuote(c)) {
            quote = c;
        } else if (c == u';') {
            sections << current;
            current.clear();
            // After the third split the rest of the mask is dropped.
            if (sections.size() == 3)
                return sections;
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

struct SectionInfo {
    int digitCount = 0;        // "0" and "#" placeholders outside the exponent
    int decimalIndex = -1;     // placeholders before the decimal point
    int firstDigit = INT_MAX;  // index of the first "0" placeholder
    int lastDigit = 0;         // one past the index of the last "0" placeholder
    // Any "," outside quotes switches grouping on, wherever it stands.
    bool thousands = false;
    bool scientific = false;
};

SectionInfo scan(const QString &section)
{
    SectionInfo info;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (isQuote(c)) {
            // Quoted text is skipped; an unclosed quote runs to the end of the section.
            const int end = section.indexOf(c, i + 1);
            i = end < 0 ? section.size() : end;
        } else if (c == u'#') {
            ++info.digitCount;
        } else if (c == u'0') {
            // Example: in "#,##0.00" the first "0" comes after three placeholders, so firstDigit
            // is 3. Then decimalIndex is 4 and digitCount and lastDigit are both 6.
            info.firstDigit = std::min(info.firstDigit, info.digitCount);
            ++info.digitCount;
            info.lastDigit = info.digitCount;
        } else if (c == u'.') {
            if (info.decimalIndex < 0)
                info.decimalIndex = info.digitCount;
        } else if (c == u',') {
            info.thousands = true;
        } else if ((c == u'E' || c == u'e') && i + 1 < section.size()
                   && (section[i + 1] == u'+' || section[i + 1] == u'-')) {
            // The "0"s after E+ or E- set the exponent width and are not counted as placeholders.
            info.scientific = true;
            i += 1;
            while (i + 1 < section.size() && section[i + 1] == u'0')
                ++i;
        }
    }
    // With no "." every placeholder is an integer one.
    if (info.decimalIndex < 0)
        info.decimalIndex = info.digitCount;
    return info;
}

// Writes one section of a mask with the digits of `d` (already rounded to
// the section's decimals). `shownExponent` is the power of ten printed by an
// exponent mask.
QString applySection(const QString &section, const SectionInfo &info, const Decimal &d,
                     int shownExponent)
{
    QString out;
    const int len = int(d.digits.size());
    // With an exponent the digits are shifted so that the integer
    // placeholders hold exactly the integer digits.
    const int exponent = info.scientific ? (d.isZero() ? 0 : info.decimalIndex) : d.exponent;

    // Writes the digit at `place`. Places above the first significant digit print "0" only when
    // forced by a "0" placeholder, else nothing. The grouping follows the same rule as
    // integerText.
    auto integerPlace = [&](int place, bool forced) {
        const int k = exponent - place;
        if (k >= 0)
            out += k < len ? QChar(d.digits[size_t(k)]) : QChar(u'0');
        else if (forced)
            out += u'0';
        else
            return;
        if (info.thousands && place > 1 && (place - 1) % 3 == 0)
            out += ThousandSeparator;
    };

    int placeholder = 0;
    bool pointDone = false;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (isQuote(c)) {
            const int end = section.indexOf(c, i + 1);
            const int stop = end < 0 ? section.size() : end;
            out += section.mid(i + 1, stop - i - 1);
            i = stop;
        } else if (c == u'#' || c == u'0') {
            if (placeholder < info.decimalIndex) {
                const int place = info.decimalIndex - placeholder;
                // The first placeholder also writes every integer digit that has no placeholder of
                // its own, so 12345 under "#0" prints all five digits.
                if (placeholder == 0)
                    for (int high = exponent; high > place; --high)
                        integerPlace(high, false);
                integerPlace(place, placeholder >= info.firstDigit);
            } else {
                // Decimal placeholders print the digit at index k. Negative k is a leading zero
                // after the point. Past the stored digits only "0" placeholders print, so 1.5
                // prints "1.5" under "0.##" and "1.50" under "0.00".
                const int k = exponent + (placeholder - info.decimalIndex);
                if (k >= 0 && k < len)
                    out += QChar(d.digits[size_t(k)]);
                else if ((k < 0 && len > 0) || placeholder < info.lastDigit)
                    out += u'0';
            }
            ++placeholder;
        } else if (c == u'.') {
            if (pointDone)
                continue;
            pointDone = true;
            // A mask that starts with "." has no integer placeholder, so the integer digits are
            // written here instead.
            if (info.decimalIndex == 0)
                for (int high = exponent; high >= 1; --high)
                    integerPlace(high, false);
            // The separator is printed only when a decimal will follow: either a "0" placeholder
            // after the point or digits past the integer part. For example 2 under "0.##" prints
            // "2" alone.
            if (info.lastDigit > info.decimalIndex || len > exponent)
                out += DecimalSeparator;
        } else if (c == u',') {
            // only switches the grouping on
        } else if (info.scientific && (c == u'E' || c == u'e') && i + 1 < section.size()
                   && (section[i + 1] == u'+' || section[i + 1] == u'-')) {
            out += c;
            // "E+" always prints the exponent's sign, while "E-" prints only a minus. The width is
            // the count of following zeros, at most 4.
            const bool alwaysSign = section[i + 1] == u'+';
            i += 1;
            int width = 0;
            while (i + 1 < section.size() && section[i + 1] == u'0') {
                ++width;
                ++i;
            }
            if (shownExponent < 0)
                out += u'-';
            else if (alwaysSign)
                out += u'+';
            out += padded(std::abs(shownExponent), std::min(width, 4));
        } else {
            out += c;
        }
    }
    return out;
}

Decimal roundForSection(double value, const SectionInfo &info)
{
    // In exponent masks the placeholders count significant digits.
    if (info.scientific)
        return toDecimal(value, std::clamp(info.digitCount, 1, MaxDigits), 9999);
    // In fixed masks only the decimal placeholders limit the rounding.
    return toDecimal(value, MaxDigits, info.digitCount - info.decimalIndex);
}

// ---------------------------------------------------------------------------
// Parsing
// ---------------------------------------------------------------------------

bool parseFloat(const QString &text, double &value)
{
    const int n = text.size();
    int i = 0;
    // Only spaces count as blanks around the number.
    while (i < n && text[i] == u' ')
        ++i;
    std::string s;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            s += '-';
        ++i;
    }
    int mantissaDigits = 0;
    // isDigit also accepts non-ASCII digits; the check below 128 keeps ASCII ones only.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        s += char(text[i].unicode());
        ++i;
        ++mantissaDigits;
    }
    // The configured decimal separator is the only point accepted; it is written as "." for
    // from_chars.
    if (i < n && text[i] == DecimalSeparator) {
        s += '.';
        ++i;
        while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9') {
            s += char(text[i].unicode());
            ++i;
            ++mantissaDigits;
        }
    }
    // At least one mantissa digit is needed, so a lone separator or "E5" is refused.
    if (mantissaDigits == 0)
        return false;
    if (i < n && (text[i] == u'E' || text[i] == u'e')) {
        s += 'e';
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            s += char(text[i].unicode());
            ++i;
        }
        int exponentDigits = 0;
        while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9') {
            s += char(text[i].unicode());
            ++i;
            ++exponentDigits;
        }
        // An exponent mark needs digits, so "1E" is refused.
        if (exponentDigits == 0)
            return false;
    }
    while (i < n && text[i] == u' ')
        ++i;
    if (i != n)
        return false;

    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // Too small to hold reads as zero; too large is no number.
        const size_t e = s.find('e');
        const std::string mantissa = s.substr(0, e);
        const size_t point = mantissa.find('.') == std::string::npos ? mantissa.size() : mantissa.find('.');
        const size_t first = mantissa.find_first_of("123456789");
        long long power = 0;
        if (e != std::string::npos) {
            const char *p = s.data() + e + 1;
            const bool minusPower = *p == '-';
            if (*p == '-' || *p == '+')
                ++p;
            // Exponents too long for a long long are huge either way.
            if (std::from_chars(p, s.data() + s.size(), power).ec != std::errc())
                power = LLONG_MAX / 2;
            if (minusPower)
                power = -power;
        }
        // This is the power of ten just above the first non-zero digit. It is negative only for
        // values below one, which underflow rather than overflow. For example "5e400" gives
        // 1-0+400 and is refused.
        const long long magnitude = (static_cast<long long>(point) - static_cast<long long>(first)) + power;
        if (first == std::string::npos || magnitude < 0) {
            value = 0.0;
            return true;
        }
        return false;
    }
    // The rebuilt text must be read to its end.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size())
        return false;
    value = v;
    return true;
}

bool parseInteger(const QString &text, int bits, qint64 &value)
{
    const int n = text.size();
    int i = 0;
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    // "$", "x" and "0x" (any case) all mark hexadecimal.
    if (i < n && text[i] == u'$') {
        hex = true;
        ++i;
    } else if (i < n && (text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // Decimal allows one more in magnitude when negative: at 32 bits "-2147483648" is read and
    // "2147483648" is refused. Hexadecimal allows the full unsigned width.
    const quint64 limit = hex ? (bits == 64 ? ~quint64(0) : (quint64(1) << bits) - 1)
                              : (quint64(1) << (bits - 1)) - (negative ? 0 : 1);
    quint64 magnitude = 0;
    int digits = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        const unsigned base = hex ? 16 : 10;
        // Checks magnitude*base+digit <= limit without overflowing, by dividing first.
        if (magnitude > (limit - quint64(digit)) / base)
            return false;
        magnitude = magnitude * base + quint64(digit);
        ++digits;
    }
    // A sign or prefix with no digits, or an empty text, is refused.
    if (digits == 0)
        return false;
    qint64 result;
    if (hex) {
        // Hexadecimal texts fill the whole width, as in $FFFFFFFF = -1.
        result = bits == 64 ? qint64(magnitude) : qint64(qint32(quint32(magnitude)));
        if (negative)
            result = qint64(0 - quint64(result));
    } else {
        // Negating in unsigned arithmetic gives the lowest value for 2^63 without signed overflow.
        result = negative ? qint64(0 - magnitude) : qint64(magnitude);
    }
    value = result;
    return true;
}

// ---------------------------------------------------------------------------
// Dates
// ---------------------------------------------------------------------------

const QDate DateZero(1899, 12, 30);

QDate dateOrZero(const QDate &date)
{
    // Invalid dates print as DateZero; TryStrToDate maps DateZero back to an invalid date.
    return date.isValid() ? date : DateZero;
}

void skipBlanks(const QString &s, int &pos)
{
    while (pos < s.size() && s[pos] == u' ')
        ++pos;
}

bool scanChar(const QString &s, int &pos, QChar c)
{
    skipBlanks(s, pos);
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// At most four digits, as the framework reads the parts of a date or time.
bool scanNumber(const QString &s, int &pos, int &number, int &count)
{
    skipBlanks(s, pos);
    number = 0;
    count = 0;
    // A part is read as four digits at most. A fifth digit is left behind and then fails the
    // separator or end test.
    while (pos < s.size() && count < 4 && s[pos].unicode() >= '0' && s[pos].unicode() <= '9') {
        number = number * 10 + (s[pos].unicode() - '0');
        ++pos;
        ++count;
    }
    return count > 0;
}

int expandYear(int year)
{
    // Adds the century of `base` and, when the window is positive, moves a year below `base` up a
    // century. With base 1975, "80" reads 1980 and "20" reads 2020.
    const int base = QDate::currentDate().year() - platform::TwoDigitYearCenturyWindow;
    year += base / 100 * 100;
    if (platform::TwoDigitYearCenturyWindow > 0 && year < base)
        year += 100;
    return year;
}

bool scanDate(const QString &s, int &pos, QDate &date)
{
    int day, month, year, count;
    if (!scanNumber(s, pos, day, count) || !scanChar(s, pos, platform::DateSeparator)
        || !scanNumber(s, pos, month, count))
        return false;
    // The year is optional: "25/12" takes the current year.
    if (scanChar(s, pos, platform::DateSeparator)) {
        if (!scanNumber(s, pos, year, count))
            return false;
        // Only one- or two-digit years are expanded; longer ones are taken as written.
        if (count <= 2)
            year = expandYear(year);
    } else {
        year = QDate::currentDate().year();
    }
    // QDate::isValid refuses days a month lacks, such as 31/02.
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return false;
    date = QDate(year, month, day);
    // Trailing blanks are skipped, so the callers' end-of-text test accepts them.
    skipBlanks(s, pos);
    return true;
}

bool scanTime(const QString &s, int &pos, QTime &time)
{
    // Minutes are required; seconds and milliseconds are optional, so "9:05" is 09:05:00.
    int hour, minute = 0, second = 0, msec = 0, count;
    if (!scanNumber(s, pos, hour, count) || !scanChar(s, pos, platform::TimeSeparator)
        || !scanNumber(s, pos, minute, count))
        return false;
    if (scanChar(s, pos, platform::TimeSeparator)) {
        if (!scanNumber(s, pos, second, count))
            return false;
        if (scanChar(s, pos, u'.')) {
            if (!scanNumber(s, pos, msec, count))
                return false;
        }
    }
    skipBlanks(s, pos);
    const QString rest = s.mid(pos, 2).toUpper();
    if (rest == u"AM" || rest == u"PM") {
        if (hour < 1 || hour > 12)
            return false;
        // 12 AM becomes 0, 12 PM stays 12, and 1 PM becomes 13.
        hour = hour % 12 + (rest == u"PM" ? 12 : 0);
        pos += 2;
        skipBlanks(s, pos);
    }
    if (hour > 23 || minute > 59 || second > 59 || msec > 999)
        return false;
    time = QTime(hour, minute, second, msec);
    return true;
}

QString formatDateTime(const QString &format, const QDate &dateIn, const QTime &timeIn);

void appendFormatted(QString &out, const QString &format, const QDate &date, const QTime &time,
                     int depth)
{
    // Nested standard formats ("c", "ddddd", "t"...) never nest further.
    if (depth > 2)
        return;
    const QString lower = format.toLower();
    // Decided once for the whole format, so "hh" before a later "am/pm" is already on the 12-hour
    // clock.
    const bool twelveHour = [&] {
        // The "am/pm" markers switch the hours to a 12-hour clock; quoted
        // text does not count.
        QChar quote;
        for (int i = 0; i < lower.size(); ++i) {
            const QChar c = lower[i];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (isQuote(c)) {
                quote = c;
            } else if (lower.mid(i, 5) == u"am/pm" || lower.mid(i, 3) == u"a/p"
                       || lower.mid(i, 4) == u"ampm") {
                return true;
            }
        }
        return false;
    }();

    bool afterHour = false;
    int i = 0;
    const int n = format.size();
    while (i < n) {
        const QChar c = format[i];
        const QChar lc = c.toLower();
        int count = 1;
        // Counts the run of one letter, ignoring case, so "dddd" has count 4. Quote characters
        // never form a run.
        while (i + count < n && format[i + count].toLower() == lc && !isQuote(c))
            ++count;
        if (isQuote(c)) {
            const int end = format.indexOf(c, i + 1);
            const int stop = end < 0 ? n : end;
            out += format.mid(i + 1, stop - i - 1);
            // An unclosed quote copies the rest of the format.
            i = stop + 1;
            continue;
        }
        if (lc == u'a') {
            const QString rest = lower.mid(i);
            const bool pm = time.hour() >= 12;
            if (rest.startsWith(u"am/pm")) {
                // Prints the marker's own letters in the case written: "am/pm" gives "am" or "pm",
                // "AM/PM" gives "AM" or "PM".
                out += pm ? format.mid(i + 3, 2) : format.mid(i, 2);
                i += 5;
                continue;
            }
            if (rest.startsWith(u"a/p")) {
                out += pm ? format.mid(i + 2, 1) : format.mid(i, 1);
                i += 3;
                continue;
            }
            if (rest.startsWith(u"ampm")) {
                out += pm ? QStringLiteral("PM") : QStringLiteral("AM");
                i += 4;
                continue;
            }
            // A lone "a" is literal text.
            out += c;
            ++i;
            continue;
        }
        switch (lc.unicode()) {
        case u'y':
            // One or two "y" print two digits; three or more print four.
            out += count <= 2 ? padded(date.year() % 100, 2) : padded(date.year(), 4);
            afterHour = false;
            break;
        case u'm':
            // An "m" or "mm" after an hour part is minutes. "/", ":" and literal text leave
            // afterHour as it was, so "hh:mm" prints minutes.
            if (afterHour && count <= 2) {
                out += count == 1 ? QString::number(time.minute()) : padded(time.minute(), 2);
            } else if (count == 1) {
                out += QString::number(date.month());
            } else if (count == 2) {
                out += padded(date.month(), 2);
            } else if (count == 3) {
                out += platform::ShortMonthName(date.month());
            } else {
                out += platform::LongMonthName(date.month());
            }
            afterHour = false;
            break;
        case u'd':
            if (count == 1)
                out += QString::number(date.day());
            else if (count == 2)
                out += padded(date.day(), 2);
            else if (count == 3)
                out += platform::ShortDayName(date.dayOfWeek());
            else if (count == 4)
                out += platform::LongDayName(date.dayOfWeek());
            else if (count == 5)
                appendFormatted(out, QString::fromUtf16(platform::ShortDateFormat), date, time, depth + 1);
            else
                appendFormatted(out, QString::fromUtf16(platform::LongDateFormat), date, time, depth + 1);
            afterHour = false;
            break;
        case u'h': {
            int hour = time.hour();
            // On the 12-hour clock both 0 and 12 print as 12, and 13 prints as 1.
            if (twelveHour) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += count == 1 ? QString::number(hour) : padded(hour, 2);
            afterHour = true;
            break;
        }
        case u'n':
            out += count == 1 ? QString::number(time.minute()) : padded(time.minute(), 2);
            afterHour = false;
            break;
        case u's':
            out += count == 1 ? QString::number(time.second()) : padded(time.second(), 2);
            afterHour = false;
            break;
        case u'z':
            out += count == 1 ? QString::number(time.msec()) : padded(time.msec(), 3);
            afterHour = false;
            break;
        case u't':
            appendFormatted(out,
                            QString::fromUtf16(count == 1 ? platform::ShortTimeFormat
                                                          : platform::LongTimeFormat),
                            date, time, depth + 1);
            afterHour = false;
            break;
        case u'c':
            for (int k = 0; k < count; ++k) {
                appendFormatted(out, QString::fromUtf16(platform::ShortDateFormat), date, time, depth + 1);
                // "c" prints the short date, followed by the long time unless the time is
                // midnight; each repeated "c" prints it again.
                if (time != QTime(0, 0)) {
                    out += u' ';
                    appendFormatted(out, QString::fromUtf16(platform::LongTimeFormat), date, time, depth + 1);
                }
            }
            afterHour = false;
            break;
        case u'/':
            // Each "/" or ":" prints the configured separator once.
            out += QString(count, platform::DateSeparator);
            break;
        case u':':
            out += QString(count, platform::TimeSeparator);
            break;
        default:
            out += format.mid(i, count);
            break;
        }
        i += count;
    }
}

QString formatDateTime(const QString &format, const QDate &dateIn, const QTime &timeIn)
{
    // An invalid date becomes DateZero, an invalid time midnight, and an empty format "c".
    const QDate date = dateOrZero(dateIn);
    const QTime time = timeIn.isValid() ? timeIn : QTime(0, 0);
    QString out;
    appendFormatted(out, format.isEmpty() ? QStringLiteral("c") : format, date, time, 0);
    return out;
}

[[noreturn]] void conversionError(const char16_t *pattern, const QString &text)
{
    throw platform::Error(QString::fromUtf16(pattern).arg(text));
}

} // namespace

// ---------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------

namespace platform {

QString LongMonthName(int month)
{
    static const char16_t *const names[] = {u"janeiro", u"fevereiro", u"março",    u"abril",
                                            u"maio",    u"junho",     u"julho",    u"agosto",
                                            u"setembro", u"outubro",  u"novembro", u"dezembro"};
    // A month outside 1 to 12 gives an empty string.
    return month >= 1 && month <= 12 ? QString::fromUtf16(names[month - 1]) : QString();
}

QString ShortMonthName(int month)
{
    static const char16_t *const names[] = {u"jan", u"fev", u"mar", u"abr", u"mai", u"jun",
                                            u"jul", u"ago", u"set", u"out", u"nov", u"dez"};
    return month >= 1 && month <= 12 ? QString::fromUtf16(names[month - 1]) : QString();
}

QString LongDayName(int dayOfWeek)
{
    static const char16_t *const names[] = {u"segunda-feira", u"terça-feira", u"quarta-feira",
                                            u"quinta-feira",  u"sexta-feira", u"sábado",
                                            u"domingo"};
    // Takes QDate::dayOfWeek numbering, where Monday is 1.
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? QString::fromUtf16(names[dayOfWeek - 1]) : QString();
}

QString ShortDayName(int dayOfWeek)
{
    static const char16_t *const names[] = {u"seg", u"ter", u"qua", u"qui", u"sex", u"sáb", u"dom"};
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? QString::fromUtf16(names[dayOfWeek - 1]) : QString();
}

} // namespace platform

// ---------------------------------------------------------------------------
// Numbers to text
// ---------------------------------------------------------------------------

QString FormatFloat(const QString &format, double value)
{
    if (!std::isfinite(value))
        return specialText(value);
    if (format.isEmpty())
        return FloatToStr(value);

    const QStringList sections = sectionsOf(format);
    auto usable = [&](int index) { return index < sections.size() && !sections[index].isEmpty(); };

    const bool negative = value < 0;
    // A negative value uses the second section when that section is non-empty. That section prints
    // no minus of its own, since `minus` is set only for section 0.
    int index = negative && usable(1) ? 1 : 0;
    SectionInfo info = scan(sections[index]);

    // Without an exponent, a value with more than 18 integer digits falls back to general form
    // with 15 digits.
    if (!info.scientific && expand(value).exponent > MaxDigits)
        return FloatToStrF(value, TFloatFormat::ffGeneral, 15, 0);

    Decimal d = roundForSection(value, info);
    bool minus = negative && index == 0;
    // Decided after rounding: -0.004 under "0.00;-0.00;nil" rounds to zero and takes the third
    // section.
    if (d.isZero()) {
        // A value that shows as zero takes the zero section (or the first),
        // never with a minus sign.
        const int zeroIndex = usable(2) ? 2 : 0;
        if (zeroIndex != index) {
            index = zeroIndex;
            info = scan(sections[index]);
            d = roundForSection(value, info);
            // The digits are cleared so the zero section prints only zeros, even when it has more
            // decimals than the section that rounded to zero.
            d.digits.clear();
            d.exponent = 0;
        }
        minus = false;
    }
    const int shownExponent = info.scientific && !d.isZero() ? d.exponent - info.decimalIndex : 0;
    QString out = applySection(sections[index], info, d, shownExponent);
    return minus ? u'-' + out : out;
}

QString FormatCurr(const QString &format, double value)
{
    return FormatFloat(format, value);
}

QString FloatToStr(double value)
{
    return FloatToStrF(value, TFloatFormat::ffGeneral, 15, 0);
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    if (!std::isfinite(value))
        return specialText(value);
    // Precision is held between 1 and 18.
    precision = std::clamp(precision, 1, MaxDigits);
    const Decimal full = expand(value);

    switch (format) {
    case TFloatFormat::ffGeneral:
        return generalText(rounded(full, precision, 9999), precision, digits);
    case TFloatFormat::ffExponent:
        return exponentText(rounded(full, precision, 9999), precision, digits);
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber:
    case TFloatFormat::ffCurrency: {
        // When there are more integer digits than the precision, the fixed forms print general
        // text instead: 1E20 at precision 15 prints "1E20".
        if (rounded(full, precision, 9999).exponent > precision)
            return generalText(rounded(full, precision, 9999), precision, 0);
        digits = std::clamp(digits, 0, MaxDigits);
        const Decimal d = rounded(full, precision, digits);
        // ffNumber and ffCurrency group thousands; ffFixed does not.
        QString number = integerText(d, format != TFloatFormat::ffFixed);
        if (digits > 0)
            number += DecimalSeparator + fractionText(d, digits);
        const bool minus = d.negative && !d.isZero();
        if (format != TFloatFormat::ffCurrency)
            return minus ? u'-' + number : number;
        // Currency: "R$ 1.234,50" (currency format 2). Negative amounts
        // carry a leading minus, "-R$ 1.234,50" (negative format 9), the
        // form of current Brazilian settings. The older form in parentheses,
        // "(R$ 1.234,50)", is not used: the amount cleaners of the system
        // drop parentheses and would read it back as a positive amount.
        const QString currency = QString::fromUtf16(CurrencyString) + u' ' + number;
        return minus ? u'-' + currency : currency;
    }
    }
    return QString();
}

QString CurrToStr(double value)
{
    if (!std::isfinite(value))
        return specialText(value);
    // Rounds to 4 decimals and prints up to 18 digits in general form. For example 1.23456 prints
    // 1, the separator, then 2346.
    return generalText(rounded(expand(value), MaxDigits, 4), MaxDigits, 0);
}

QString IntToStr(qint64 value)
{
    return QString::number(value);
}

// ---------------------------------------------------------------------------
// Text to numbers
// ---------------------------------------------------------------------------

bool TryStrToFloat(const QString &text, double &value)
{
    return parseFloat(text, value);
}

double StrToFloat(const QString &text)
{
    double value = 0;
    if (!parseFloat(text, value))
        conversionError(u"'%1' is not a valid floating point value", text);
    return value;
}

double StrToFloatDef(const QString &text, double defaultValue)
{
    double value = 0;
    return parseFloat(text, value) ? value : defaultValue;
}

bool TryStrToInt(const QString &text, int &value)
{
    qint64 v = 0;
    if (!parseInteger(text, 32, v))
        return false;
    // parseInteger already limited the value to 32 bits, so the cast keeps it.
    value = int(v);
    return true;
}

int StrToInt(const QString &text)
{
    int value = 0;
    if (!TryStrToInt(text, value))
        conversionError(u"'%1' is not a valid integer value", text);
    return value;
}

int StrToIntDef(const QString &text, int defaultValue)
{
    int value = 0;
    return TryStrToInt(text, value) ? value : defaultValue;
}

qint64 StrToInt64(const QString &text)
{
    qint64 value = 0;
    if (!parseInteger(text, 64, value))
        conversionError(u"'%1' is not a valid integer value", text);
    return value;
}

qint64 StrToInt64Def(const QString &text, qint64 defaultValue)
{
    qint64 value = 0;
    return parseInteger(text, 64, value) ? value : defaultValue;
}

double RoundDecimal(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    // Rounds through the decimal digits and back, half away from zero: 1.25 to one decimal gives
    // 1.3, and -1.25 gives -1.3.
    return fromDecimal(toDecimal(value, MaxDigits, decimals));
}

// ---------------------------------------------------------------------------
// Dates
// ---------------------------------------------------------------------------

QString DateToStr(const QDate &date)
{
    return formatDateTime(QString::fromUtf16(platform::ShortDateFormat), date, QTime(0, 0));
}

QString DateTimeToStr(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return DateToStr(QDate());
    // "c" leaves out the time at midnight, so such a stamp prints as a date alone.
    return formatDateTime(QStringLiteral("c"), dateTime.date(), dateTime.time());
}

QString TimeToStr(const QTime &time)
{
    return formatDateTime(QString::fromUtf16(platform::LongTimeFormat), QDate(), time);
}

bool TryStrToDate(const QString &text, QDate &date)
{
    int pos = 0;
    QDate d;
    if (!scanDate(text, pos, d) || pos != text.size())
        return false;
    // DateZero reads back as an invalid date, the reverse of dateOrZero.
    date = d == DateZero ? QDate() : d;
    return true;
}

QDate StrToDate(const QString &text)
{
    QDate date;
    if (!TryStrToDate(text, date))
        conversionError(u"''%1'' is not a valid date", text);
    return date;
}

QDate StrToDateDef(const QString &text, const QDate &defaultValue)
{
    QDate date;
    return TryStrToDate(text, date) ? date : defaultValue;
}

QDateTime StrToDateTime(const QString &text)
{
    int pos = 0;
    QDate date;
    QTime time(0, 0);
    // Tries a date with an optional time after it first. When that fails, it tries a time alone.
    bool ok = scanDate(text, pos, date) && (pos == text.size() || (scanTime(text, pos, time) && pos == text.size()));
    if (!ok) {
        // A time alone belongs to the date zero.
        pos = 0;
        date = DateZero;
        ok = scanTime(text, pos, time) && pos == text.size();
    }
    if (!ok)
        conversionError(u"''%1'' is not a valid date and time", text);
    // DateZero at midnight is the null date-time.
    if (date == DateZero && time == QTime(0, 0))
        return QDateTime();
    return QDateTime(date, time);
}

QString FormatDateTime(const QString &format, const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return formatDateTime(format, QDate(), QTime(0, 0));
    return formatDateTime(format, dateTime.date(), dateTime.time());
}

QString FormatDateTime(const QString &format, const QDate &date)
{
    return formatDateTime(format, date, QTime(0, 0));
}

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------

QString QuotedStr(const QString &text)
{
    QString out = text;
    // Inner quotes are doubled: it's becomes 'it''s'.
    out.replace(u'\'', QStringLiteral("''"));
    return u'\'' + out + u'\'';
}

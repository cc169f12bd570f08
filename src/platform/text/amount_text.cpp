#include "platform/text/amount_text.h"

#include "platform/text/error.h"
#include "platform/text/format.h"

namespace platform {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Every "." of the text groups thousands: a sign, a first group of one to
// three digits not starting with 0, then one or more "." each followed by
// exactly three digits, and no "." after them (a "," and the decimals, an
// exponent or anything else may follow).
bool dotsGroupThousands(const QString &s)
{
    const qsizetype n = s.size();
    qsizetype i = 0;
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    const qsizetype start = i;
    while (i < n && isDigit(s[i]))
        ++i;
    if (i - start < 1 || i - start > 3 || s[start] == u'0')
        return false;
    bool grouped = false;
    while (i < n && s[i] == u'.') {
        const qsizetype group = ++i;
        while (i < n && isDigit(s[i]))
            ++i;
        if (i - group != 3)
            return false;
        grouped = true;
    }
    return grouped && s.indexOf(u'.', i) < 0;
}

} // namespace

std::optional<QString> ReadableNumberText(const QString &text)
{
    QString s = text.trimmed();
    if (s.isNull())
        s = QStringLiteral("");
    const qsizetype dot = s.indexOf(u'.');
    if (dot < 0 || dotsGroupThousands(s))
        return s;
    // Not a thousands separator: the decimal one, when it is the only
    // separator of the text.
    if (s.indexOf(u'.', dot + 1) >= 0 || s.contains(DecimalSeparator))
        return std::nullopt;
    s[dot] = DecimalSeparator;
    return s;
}

bool TryStrToAmount(const QString &text, double &value)
{
    const std::optional<QString> readable = ReadableNumberText(text);
    if (!readable)
        return false;
    QString plain = *readable;
    plain.remove(ThousandSeparator); // every "." left groups thousands
    return TryStrToFloat(plain, value);
}

double StrToAmount(const QString &text)
{
    double value = 0;
    if (!TryStrToAmount(text, value))
        throw Error(QStringLiteral("'%1' is not a valid floating point value").arg(text.trimmed()));
    return value;
}

} // namespace platform

/*
 * String helpers for the controls: text replacement, trimming of space characters, repetition, a
 * check against a set of characters, and shortening text to a pixel width. Each helper builds a
 * new string and leaves its argument unchanged.
 */
#include "platform/ui/str_utils.h"

namespace platform {

QString ReplaceStr(const QString &s, const QString &find, const QString &put)
{
    // An empty `find` matches at `from` every time, so `from` would never advance and the loop
    // below would not end.
    if (find.isEmpty())
        return s;
    QString result;
    int from = 0;
    // The search runs over `s`, not over `result`, so inserted text is never matched again. For
    // "aXbXc" with "X" replaced by "YY", the matches at 1 and 3 give "a" "YY" "b" "YY" and then
    // the tail "c", that is "aYYbYYc".
    for (int at = s.indexOf(find, from, Qt::CaseSensitive); at >= 0; at = s.indexOf(find, from, Qt::CaseSensitive)) {
        result += QStringView(s).mid(from, at - from);
        result += put;
        from = at + int(find.size());
    }
    result += QStringView(s).mid(from);
    return result;
}

QString DelChars(const QString &s, QChar c)
{
    QString result = s;
    result.remove(c);
    return result;
}

QString TrimLeadingBlanks(const QString &s)
{
    int i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' '))
        ++i;
    return s.mid(i);
}

QString TrimTrailingBlanks(const QString &s)
{
    int n = int(s.size());
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return s.left(n);
}

QString DelRSpace(const QString &s)
{
    return TrimTrailingBlanks(TrimLeadingBlanks(s));
}

QString MakeStr(QChar c, int n)
{
    // QString(n, c) only ever receives a count of at least 1.
    return n < 1 ? QString() : QString(n, c);
}

bool AllCharsInSet(const QString &s, const QString &set)
{
    for (QChar c : s)
        if (!set.contains(c))
            return false;
    return true;
}

QString ShortenTextToWidth(const QString &text, const QFontMetrics &metrics, int width, int textFlags)
{
    // Measured as drawn: with Qt::TextShowMnemonic an "&" marks the next
    // character and takes no room ("&&" shows one "&").
    const auto shownWidth = [&](const QString &s) {
        if (!(textFlags & Qt::TextShowMnemonic))
            return metrics.horizontalAdvance(s);
        QString shown;
        for (qsizetype i = 0; i < s.size(); ++i) {
            // For "&&a" this keeps the second "&" and then "a", so "&a" is measured. A lone "&" at
            // the end has no character after it and is measured as itself.
            if (s[i] == u'&' && i + 1 < s.size())
                ++i;
            shown += s[i];
        }
        return metrics.horizontalAdvance(shown);
    };
    if (shownWidth(text) <= width)
        return text;
    const QString dots = QStringLiteral("...");
    QString cut = text;
    // One character is chopped at each step, and the text is measured again each time. If even
    // "..." is wider than `width`, the loop empties `cut` and "..." is returned anyway.
    while (!cut.isEmpty()) {
        cut.chop(1);
        if (shownWidth(cut + dots) <= width)
            break;
    }
    return cut + dots;
}

} // namespace platform

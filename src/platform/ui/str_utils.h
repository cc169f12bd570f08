#pragma once

// Small routines the controls share. "Blank" means the character of code 32
// only (a tab is not a blank).

#include <QFontMetrics>
#include <QString>

namespace platform {

inline int Max(int a, int b) { return a > b ? a : b; }
inline int Min(int a, int b) { return a < b ? a : b; }

// S with every occurrence of `find` replaced by `put`, left to right; the
// inserted text is not searched again. Case-sensitive. An empty `find`
// leaves S as it is.
QString ReplaceStr(const QString &s, const QString &find, const QString &put);
// S without any character c.
QString DelChars(const QString &s, QChar c);
QString TrimLeadingBlanks(const QString &s);
QString TrimTrailingBlanks(const QString &s);
// Without leading and trailing blanks.
QString DelRSpace(const QString &s);
// n copies of c; empty for n below 1.
QString MakeStr(QChar c, int n);
// True when S is empty or every character of S is one of `set`.
bool AllCharsInSet(const QString &s, const QString &set);
// The text itself when it fits in `width` pixels; otherwise the text cut one
// more character from the end at each step with "..." appended, until it
// fits or nothing of it is left ("..." alone). textFlags are the flags the
// text is drawn with (Qt::TextShowMnemonic: an "&" takes no room).
QString ShortenTextToWidth(const QString &text, const QFontMetrics &metrics, int width, int textFlags = 0);

} // namespace platform

#pragma once

// Amounts that come in as text from outside the typing of a numeric edit: a
// paste or a drop into a numeric edit or its calculator, and the text of an
// input box that asks for an amount. One rule for all of them, the one the
// numeric edits follow for typed keys:
//   - "," is the decimal separator;
//   - "." groups thousands where it can: groups of exactly three digits after
//     a first group of one to three digits that does not start with 0
//     ("1.000", "1.000,00", "1.234.567,89");
//   - a "." that cannot group thousands is the decimal separator, as a "."
//     typed into a numeric edit is ("1000.00", "10.50", "1.5", "0.500");
//   - blanks and line breaks around the text are dropped (a spreadsheet's
//     cell comes with a line break).
// A text whose "." can be neither is refused, never read with the "."
// dropped: one beside a "," ("1,000.50", "1.00,5") or beside another "."
// that does not group either ("1.000.00", "1.2.3").

#include <QString>

#include <optional>

namespace platform {

// The text with the "." that is the decimal separator made ","; grouping
// "." kept. Nothing when a "." can be neither. Characters other than the
// separators are left for the conversion to judge.
std::optional<QString> ReadableNumberText(const QString &text);

// The number of such a text; false when the rule refuses it or it is no
// number.
bool TryStrToAmount(const QString &text, double &value);
// The same, raising "'%s' is not a valid floating point value" (the text
// without the blanks around it) when it holds no number.
double StrToAmount(const QString &text);

} // namespace platform

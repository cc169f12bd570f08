/*
 * Builds the display format of a buttonless numeric edit from the platform's currency settings:
 * grouped digits with the currency decimals, the currency string placed around them, and a
 * negative section that adds a leading minus.
 */
#include "controls/currency_edit.h"

#include "platform/text/format.h"

TCurrencyEdit::TCurrencyEdit(QWidget *parent) : TCustomNumEdit(parent)
{
    SetButtonWidth(0);
    SetDisplayFormat(DefaultDisplayFormat());
}

QString TCurrencyEdit::DefaultDisplayFormat() const
{
    QString base = QStringLiteral(",0.");
    base += QString(platform::CurrencyDecimals, u'0');
    // Separators inside the currency string are literal text of the mask.
    QString currency;
    for (QChar c : QString::fromUtf16(platform::CurrencyString)) {
        if (c == u',' || c == u'.')
            currency += u'\'' + QString(c) + u'\'';
        else
            currency += c;
    }
    QString r = base;
    if (!currency.isEmpty()) {
        // Codes 0 to 3 put the currency before or after the number, without or with a space. Any
        // other code, or an empty currency string, leaves the bare number.
        switch (platform::CurrencyFormat) {
        case 0: r = currency + base; break;
        case 1: r = base + currency; break;
        case 2: r = currency + u' ' + base; break;
        case 3: r = base + u' ' + currency; break;
        default: break;
        }
    }
    return QStringLiteral("%1;-%1").arg(r);
}

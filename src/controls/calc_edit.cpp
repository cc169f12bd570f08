/*
 * A numeric edit whose drop-down is a calculator. The constructor creates the popup and sets it
 * up. The popup starts from the edit's text read as a number, and nothing is taken from it while
 * the calculator shows an error. An accepted result is handed back as formatted text rather than
 * as a raw double.
 */
#include "controls/calc_edit.h"

#include "platform/text/format.h"

#include <QApplication>

TExCustomCalcEdit::TExCustomCalcEdit(QWidget *parent) : TCustomNumEdit(parent)
{
    // SetPopup must come before UpdatePopup, which configures whatever Popup() returns at that
    // moment.
    SetPopup(CreatePopupCalculator(this, layoutDirection()));
    UpdatePopup();
}

TExCustomCalcEdit::~TExCustomCalcEdit() = default;

TPopupCalculator *TExCustomCalcEdit::PopupCalculator() const
{
    return qobject_cast<TPopupCalculator *>(Popup());
}

void TExCustomCalcEdit::UpdatePopup()
{
    // The calculator's precision is always 15 significant digits here, whatever the edit's own
    // decimals are.
    SetupPopupCalculator(Popup(), 15, BeepOnError());
}

void TExCustomCalcEdit::PopupKeyPress(QChar key)
{
    if (TPopupCalculator *popup = PopupCalculator())
        popup->KeyPress(key);
}

void TExCustomCalcEdit::SetPopupValue(const QVariant &value)
{
    // The text may carry the grouping typed by the user ("1.234,5").
    QVariant start;
    double number = 0;
    // When the text is null, empty or not a number, start stays a null QVariant and the calculator
    // starts from 0.
    if (!value.isNull() && IsValidFloatText(TextToValText(value.toString()), number))
        start = number;
    TCustomNumEdit::SetPopupValue(start);
}

bool TExCustomCalcEdit::AcceptPopup(QVariant &value)
{
    TPopupCalculator *popup = PopupCalculator();
    // An invalid value is what the calculator popup returns while it shows "Error".
    if (!value.isValid() || (popup && popup->Calculator()->Status() == TCalculatorPanel::csError)) {
        if (BeepOnError())
            QApplication::beep();
        return false;
    }
    return TCustomNumEdit::AcceptPopup(value);
}

void TExCustomCalcEdit::AcceptValue(const QVariant &value)
{
    // The double is turned back into the edit's own text format first, so the base class stores
    // text and not the double's default form.
    TCustomNumEdit::AcceptValue(EditText(value.toDouble()));
}

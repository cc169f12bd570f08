#pragma once

// The drop-down window of the calculator edit: one calculator whose display
// the edit shows while it is open. '=', '%' or Enter accept the result and
// close it.

#include "controls/calculator.h"
#include "controls/popup_window.h"

class TPopupCalculator : public TPopupWindow {
    Q_OBJECT
public:
    explicit TPopupCalculator(QWidget *editor);

    TLocCalculator *Calculator() const { return m_calculator; }

    // The number shown (the display re-shown in its own format); a null
    // value while "Error" shows.
    QVariant GetValue() const override;
    // Starts a new calculation from a number, or from a text in the
    // Brazilian format; null, empty and non-numeric values start from 0.
    void SetValue(const QVariant &value) override;
    // The calculator's display, painted in the edit while the popup shows.
    QString GetPopupText() const override;

    // A key typed into the edit while the popup shows (see calculator.h).
    void KeyPress(QChar key);

private:
    void acceptResult();

    TLocCalculator *m_calculator;
};

// Creates the popup for an edit, scaled to the screen's resolution.
TPopupCalculator *CreatePopupCalculator(QWidget *editor, Qt::LayoutDirection direction);
// Precision (at least 2) and error beep of a popup's calculator.
void SetupPopupCalculator(TPopupWindow *popup, int precision, bool beepOnError);

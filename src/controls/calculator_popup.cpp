/*
 * Wraps a TLocCalculator in a drop-down window for a combo edit. Every display change repaints the
 * owning edit, which shows the calculator's display while the popup is open. The calculator's
 * result signal closes the popup as accepted unless an error shows. GetValue and SetValue are how
 * the edit hands a number in when the popup opens and reads it back when it closes.
 */
#include "controls/calculator_popup.h"

#include "platform/text/format.h"

#include <QVBoxLayout>

TPopupCalculator::TPopupCalculator(QWidget *editor) : TPopupWindow(editor)
{
    setObjectName(QStringLiteral("PopupCalculator"));
    setFont(CalculatorFont());
    // This explicit size makes the edit's drop-down code keep it instead of calling adjustSize.
    resize(104, 127);
    m_calculator = new TLocCalculator(this);
    m_calculator->setObjectName(QStringLiteral("Calculator"));
    // The default precision; SetupPopupCalculator can change it later.
    m_calculator->SetPrecision(15);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_calculator);
    // The edit paints GetPopupText() in place of its own text, so it must be repainted whenever
    // the display changes.
    connect(m_calculator, &TCalculatorPanel::displayChanged, this, [this] { InvalidateEditor(); });
    connect(m_calculator, &TCalculatorPanel::result, this, [this] { acceptResult(); });
}

QVariant TPopupCalculator::GetValue() const
{
    if (m_calculator->Status() == TCalculatorPanel::csError)
        return QVariant();
    // The display is reformatted from its own value so that it matches what is returned. For
    // example, a typed "5," shows as "5".
    m_calculator->SetDisplay(m_calculator->GetDisplay());
    return m_calculator->GetDisplay();
}

void TPopupCalculator::SetValue(const QVariant &value)
{
    double x = 0;
    if (value.isValid() && !value.isNull()) {
        if (value.typeId() == QMetaType::QString) {
            if (!TryStrToFloat(value.toString().trimmed(), x))
                x = 0;
        } else {
            bool ok = false;
            x = value.toDouble(&ok);
            if (!ok)
                x = 0;
        }
    }
    // Clear leaves the new-number state, so a typed digit replaces the starting value, while an
    // operator uses it: starting from 100, the keys + 5 = give 105.
    m_calculator->Clear();
    m_calculator->SetDisplay(x);
}

QString TPopupCalculator::GetPopupText() const
{
    return m_calculator->DisplayText();
}

void TPopupCalculator::KeyPress(QChar key)
{
    m_calculator->CalcKeyPress(key);
}

void TPopupCalculator::acceptResult()
{
    // While "Error" shows, the popup stays open and waits for C or Esc.
    if (m_calculator->Status() == TCalculatorPanel::csError)
        return;
    m_calculator->SetDisplay(m_calculator->GetDisplay());
    // CloseUp(true) closes the popup as accepted, with the display already in its final form.
    CloseUp(true);
}

TPopupCalculator *CreatePopupCalculator(QWidget *editor, Qt::LayoutDirection direction)
{
    auto *popup = new TPopupCalculator(editor);
    popup->setLayoutDirection(direction);
    return popup;
}

void SetupPopupCalculator(TPopupWindow *popup, int precision, bool beepOnError)
{
    // Popups of any other class are left untouched.
    if (auto *calculator = qobject_cast<TPopupCalculator *>(popup)) {
        // The lower limit of 2 is applied here as well as in SetPrecision.
        calculator->Calculator()->SetPrecision(qMax(2, precision));
        calculator->Calculator()->SetBeepOnError(beepOnError);
    }
}

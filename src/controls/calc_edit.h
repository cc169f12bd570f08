#pragma once

// TExCalcEdit: a numeric edit whose button (or Alt+Down) drops down a
// calculator. While the calculator shows, the edit shows its display and the
// calculator keys typed go to it; '=', '%' or Enter put the result in the
// edit (changed() fires once), Esc or leaving closes it without change.

#include "controls/calculator_popup.h"
#include "controls/num_edit.h"

class TExCustomCalcEdit : public TCustomNumEdit {
    Q_OBJECT
public:
    explicit TExCustomCalcEdit(QWidget *parent = nullptr);
    ~TExCustomCalcEdit() override;

    TPopupCalculator *PopupCalculator() const;

protected:
    void UpdatePopup() override;
    void PopupKeyPress(QChar key) override;
    // The calculator starts from the number in the edit (grouping allowed).
    void SetPopupValue(const QVariant &value) override;
    // Nothing is taken while the calculator shows "Error".
    bool AcceptPopup(QVariant &value) override;
    // The result goes in as the edit keeps its text: DecimalPlaces decimals.
    void AcceptValue(const QVariant &value) override;
};

class TExCalcEdit : public TExCustomCalcEdit {
    Q_OBJECT
public:
    explicit TExCalcEdit(QWidget *parent = nullptr) : TExCustomCalcEdit(parent) {}
};

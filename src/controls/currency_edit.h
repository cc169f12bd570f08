#pragma once

// TCurrencyEdit: a numeric edit without button whose display shows the
// currency: "R$ 1.234,50" and "-R$ 1.234,50".

#include "controls/num_edit.h"

class TCurrencyEdit : public TCustomNumEdit {
    Q_OBJECT
public:
    explicit TCurrencyEdit(QWidget *parent = nullptr);

    // "R$ ,0.00;-R$ ,0.00": the currency string placed as the currency
    // format says, with the currency decimals.
    QString DefaultDisplayFormat() const override;
};

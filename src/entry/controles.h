#pragma once

// Builders for controls the entry windows share.

#include "controls/calc_edit.h"
#include "platform/ui/widgets.h"

// A numeric edit showing `format` and keeping `decimals` places.
inline TExCalcEdit *NovoCalcEdit(QWidget *parent, const char *name, const QString &format, int decimals)
{
    auto *edit = platform::Named(new TExCalcEdit(parent), name);
    edit->SetDecimalPlaces(decimals);
    edit->SetDisplayFormat(format);
    return edit;
}

#pragma once

#include "platform/ui/form.h"

namespace registers {

// Centres a child window in the main window's area (a window of its own
// is left where it is).
void Centraliza(platform::Form *form);

} // namespace registers

#pragma once

// The purchase totals live in core, where the reports reach them too.
#include "core/calcula_totais.h"

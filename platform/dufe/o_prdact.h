// O_PRDACT, the period service: the day-count window of the period in force.
#pragma once

#include "model/cpr.h"
#include "model/glo.h"

namespace koru {

// GLO:F_I and GLO:F_F := GLO:F_INICIAL and GLO:F_FINAL, the period's dates.
// A period without one of its dates counts over its calendar month (CPR:ANO
// and CPR:MES of `cpr`); a period without dates or month leaves no window
// (both 0). A window that would end before it starts is left empty as well.
void O_PRDACT(const model::CPR& cpr, model::GLO& glo);

}  // namespace koru

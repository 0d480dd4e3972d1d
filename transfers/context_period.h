// The period row of the payroll context in force (GLO:TIPO_NOM, CLASE_NOM,
// ANO, MES and PRD), read by the windows that test dates against it.
#pragma once

#include <cstdint>

#include "frame/thread_table.h"
#include "model/cpr.h"
#include "model/glo.h"

namespace koru {

// The start and end of a period (day numbers, 0 = none).
struct PeriodDates {
  int32_t start = 0;
  int32_t end = 0;
};

// Reads the context's period row into `cpr`'s buffer (cleared when there is
// none) and answers its dates.
inline PeriodDates ReadContextPeriod(ThreadTable<model::CPR>& cpr, const model::GLO& g) {
  model::CPR& row = cpr.buffer();
  row.Clear();
  row.TIPO_NOM = g.TIPO_NOM.value();
  row.CLASE_NOM = g.CLASE_NOM.value();
  row.ANO = g.ANO.value();
  row.MES = g.MES.value();
  row.PERIODO = g.PRD.value();
  if (cpr.file().TryFetch(row.CPRLLAVE) != kLevelBenign) row.Clear();
  return {row.F_INI.value(), row.F_FIN.value()};
}

}  // namespace koru

// The period key of a novelty row taken from the context in the globals.
#pragma once

#include "model/glo.h"
#include "model/nvn.h"

namespace koru {

// Payroll type and class, year, month and period of the context.
inline void SetNoveltyPeriod(model::NVN& nvn, const model::GLO& g) {
  nvn.TIPO_NOM = g.TIPO_NOM.value();
  nvn.CLASE_NOM = g.CLASE_NOM.value();
  nvn.ANO = g.ANO.value();
  nvn.MES = g.MES.value();
  nvn.PERIODO = g.PRD.value();
}

}  // namespace koru

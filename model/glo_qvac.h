// GLOQVAC, the row buffer of the advance run's vacation queue: one vacation
// row of the current employee, as the vacation service loads it, and the
// row's vacation situation code.
#pragma once

#include "platform/runtime/field.h"

namespace koru::model {

// The row fields carry the names and types of the vacation table VAC, in its
// order, so that a VAC buffer copies in by name. The service's day-by-day
// vector is not carried: the vacation rules read only the real departure and
// return dates and W_VAC.
struct GLOQVAC : FieldGroup {
  GLOQVAC() : FieldGroup("GLOQVAC") {}

  CStringField EMPLEADO{this, "EMPLEADO", 21};
  LongField ANO{this, "ANO"};
  ShortField CNS{this, "CNS"};
  DateField F_SAL_P{this, "F_SAL_P"};
  DateField F_REG_P{this, "F_REG_P"};
  CStringField IND_VAC{this, "IND_VAC", 2};
  RealField DIAS_VAC{this, "DIAS_VAC"};
  DateField F_SAL_R{this, "F_SAL_R"};
  DateField F_REG_R{this, "F_REG_R"};
  CStringField ESTADO{this, "ESTADO", 2};
  CStringField IND_DINERO{this, "IND_DINERO", 2};
  RealField DIAS_DIN{this, "DIAS_DIN"};
  CStringField ANOP{this, "ANOP", 5};
  CStringField MESP{this, "MESP", 3};
  CStringField PRDP{this, "PRDP", 3};
  DateField F_ID{this, "F_ID"};
  DateField F_FD{this, "F_FD"};
  RealField DIAS_P{this, "DIAS_P"};
  RealField DIAS_T{this, "DIAS_T"};
  ByteField W_VAC{this, "W_VAC"};
};

}  // namespace koru::model

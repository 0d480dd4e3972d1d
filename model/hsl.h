// HSL, the salary history: one row per salary an employee has had, from the
// date it took effect; the salary services load the current row.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Chosen: F_SALARIO (DATE) is the date the salary took effect; TPSALARIO is
// "H" hourly or "F" fixed; COD_HORA (CSTRING(21)) is the hourly code of type
// "H"; CNSEMPB (CSTRING(13)) is the fixed-salary code of type "F", the number
// of the employee's benefit record (EMPB); PORCDESAL and PLUS are that type's
// percentage and additional amount; OTRAMND (SHORT, 1 = other currency),
// MONEDA (CSTRING(4)) and TIPOTASA (CSTRING(6), the rate type) describe a
// salary held in another currency. Rows are history, so CNSHSL, assigned by
// the database, is the primary key HSLCNS; HSLLLAVE is not unique.
struct HSL : Record {
  explicit HSL(std::string_view prefix = "HSL") : Record("HSL", prefix) {}

  CStringField EMPLEADO{this, "EMPLEADO", 21};
  DateField F_SALARIO{this, "F_SALARIO"};
  CStringField TPSALARIO{this, "TPSALARIO", 2};
  RealField SALARIO{this, "SALARIO"};
  CStringField COD_HORA{this, "COD_HORA", 21};
  CStringField CNSEMPB{this, "CNSEMPB", 13};
  RealField PORCDESAL{this, "PORCDESAL"};
  RealField PLUS{this, "PLUS"};
  ShortField OTRAMND{this, "OTRAMND"};
  CStringField MONEDA{this, "MONEDA", 4};
  CStringField TIPOTASA{this, "TIPOTASA", 6};
  LongField CNSHSL{this, "CNSHSL"};

  Key HSLCNS{this, "HSLCNS", {&CNSHSL}, Key::kAutoNumber};
  Key HSLLLAVE{this, "HSLLLAVE", {&EMPLEADO, &F_SALARIO}};
};

}  // namespace koru::model

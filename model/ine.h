// INE, the incapacities of an employee: first and last day, and for an
// extension the start date of the incapacity it continues.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Chosen: FINIR and FFINR (DATE) are the two further dates of a row (its
// recognised start and end); two incapacities may start on the same day, so
// CNSINE, assigned by the database, is the primary key INECNS. INELLAVE
// (EMPLEADO, F_INI) and INELLAVE2 (EMPLEADO, FECHA_ANT) are not unique.
struct INE : Record {
  explicit INE(std::string_view prefix = "INE") : Record("INE", prefix) {}

  CStringField EMPLEADO{this, "EMPLEADO", 21};
  DateField F_INI{this, "F_INI"};
  DateField F_FIN{this, "F_FIN"};
  DateField FECHA_ANT{this, "FECHA_ANT"};
  DateField FINIR{this, "FINIR"};
  DateField FFINR{this, "FFINR"};
  LongField CNSINE{this, "CNSINE"};

  Key INECNS{this, "INECNS", {&CNSINE}, Key::kAutoNumber};
  Key INELLAVE{this, "INELLAVE", {&EMPLEADO, &F_INI}};
  Key INELLAVE2{this, "INELLAVE2", {&EMPLEADO, &FECHA_ANT}};
};

}  // namespace koru::model

// LQD, the lines of the final settlements: the concepts settled to an employee.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// KORU opens the table but reads none of its fields; the fields are chosen, and
// CNSLQD is an auto-numbered primary key (LQDCNS).
struct LQD : Record {
  explicit LQD(std::string_view prefix = "LQD") : Record("LQD", prefix) {}

  CStringField EMPLEADO{this, "EMPLEADO", 21};
  CStringField CONCEPTO{this, "CONCEPTO", 5};
  RealField HORAS{this, "HORAS"};
  RealField VALOR{this, "VALOR"};
  LongField CNSLQD{this, "CNSLQD"};

  Key LQDCNS{this, "LQDCNS", {&CNSLQD}, Key::kAutoNumber};
  Key LQDLLAVE{this, "LQDLLAVE", {&EMPLEADO, &CONCEPTO}};
};

}  // namespace koru::model

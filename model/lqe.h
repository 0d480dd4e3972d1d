// LQE, the final settlements: one row per settlement of an employee.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Only the employee code is used here; TIPO_NOM, CLASE_NOM and F_RETIRO are
// chosen; CNSLQE is an auto-numbered primary key (LQECNS), since an employee can
// be settled more than once, and LQELLAVE is not unique.
struct LQE : Record {
  explicit LQE(std::string_view prefix = "LQE") : Record("LQE", prefix) {}

  CStringField EMPLEADO{this, "EMPLEADO", 21};
  CStringField TIPO_NOM{this, "TIPO_NOM", 5};
  CStringField CLASE_NOM{this, "CLASE_NOM", 5};
  DateField F_RETIRO{this, "F_RETIRO"};
  LongField CNSLQE{this, "CNSLQE"};

  Key LQECNS{this, "LQECNS", {&CNSLQE}, Key::kAutoNumber};
  Key LQELLAVE{this, "LQELLAVE", {&EMPLEADO}};
};

}  // namespace koru::model

// AXE, the employees' aids: one row per aid number.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// AXELLAVE (aid number) is the primary key; AXELLAVE1 lists an employee's aids
// by type, the aid number breaking ties.
struct AXE : Record {
  explicit AXE(std::string_view prefix = "AXE") : Record("AXE", prefix) {}

  CStringField N_AUXILIO{this, "N_AUXILIO", 13};
  CStringField EMPLEADO{this, "EMPLEADO", 21};
  CStringField AUXILIO{this, "AUXILIO", 11};
  DateField F_INI{this, "F_INI"};
  DateField F_FIN{this, "F_FIN"};
  RealField MONTO{this, "MONTO"};
  RealField CUOTA{this, "CUOTA"};
  RealField ACUMULADO{this, "ACUMULADO"};

  Key AXELLAVE{this, "AXELLAVE", {&N_AUXILIO}, Key::kPrimary};
  Key AXELLAVE1{this, "AXELLAVE1", {&EMPLEADO, &AUXILIO, &N_AUXILIO}};
};

}  // namespace koru::model

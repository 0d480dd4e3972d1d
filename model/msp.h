// MSP, the employees' loans: one row per loan number.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// MSPLLAVE (loan number) is the primary key; MSPLLAVE1 lists an employee's loans
// by class, the loan number breaking ties.
struct MSP : Record {
  explicit MSP(std::string_view prefix = "MSP") : Record("MSP", prefix) {}

  CStringField N_PRESTAMO{this, "N_PRESTAMO", 13};
  CStringField EMPLEADO{this, "EMPLEADO", 21};
  CStringField DESCRIPCION{this, "DESCRIPCION", 31};
  DateField F_PRESTAMO{this, "F_PRESTAMO"};
  DateField F_APROBADO{this, "F_APROBADO"};
  DateField F_INICIO{this, "F_INICIO"};
  CStringField CLASE_PRE{this, "CLASE_PRE", 5};
  RealField VALOR{this, "VALOR"};
  RealField MONTO_T{this, "MONTO_T"};

  Key MSPLLAVE{this, "MSPLLAVE", {&N_PRESTAMO}, Key::kPrimary};
  Key MSPLLAVE1{this, "MSPLLAVE1", {&EMPLEADO, &CLASE_PRE, &N_PRESTAMO}};
};

}  // namespace koru::model

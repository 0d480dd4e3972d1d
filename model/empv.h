// EMPV, the employee by agreement: the employee's payroll, state and part of
// the cost distribution within one agreement (convenio).
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Chosen: one row per employee and agreement, so EMPVLAVE (EMPLEADO,
// CONVENIO) is the primary key. TIPO and CLASE (CSTRING(5)) are the payroll
// type and class the agreement lists filter on, kept beside TIPO_NOM and
// CLASE_NOM; PROYECTO is CSTRING(21) like the other dimensions.
struct EMPV : Record {
  explicit EMPV(std::string_view prefix = "EMPV") : Record("EMPV", prefix) {}

  CStringField EMPLEADO{this, "EMPLEADO", 21};
  CStringField CONVENIO{this, "CONVENIO", 21};
  DateField F_ANTIGUEDAD{this, "F_ANTIGUEDAD"};
  DateField F_RETIRO{this, "F_RETIRO"};
  CStringField ESTADO{this, "ESTADO", 2};
  CStringField AREA{this, "AREA", 21};
  CStringField OFICIO{this, "OFICIO", 21};
  CStringField DPTO{this, "DPTO", 21};
  CStringField CCOSTO{this, "CCOSTO", 21};
  CStringField GRUPO{this, "GRUPO", 21};
  CStringField SUBGRUPO{this, "SUBGRUPO", 21};
  CStringField UBICACION{this, "UBICACION", 21};
  CStringField TIPO_NOM{this, "TIPO_NOM", 5};
  CStringField CLASE_NOM{this, "CLASE_NOM", 5};
  CStringField TIPO{this, "TIPO", 5};
  CStringField CLASE{this, "CLASE", 5};
  CStringField PROYECTO{this, "PROYECTO", 21};

  Key EMPVLAVE{this, "EMPVLAVE", {&EMPLEADO, &CONVENIO}, Key::kPrimary};
};

}  // namespace koru::model

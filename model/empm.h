// EMPM, the subjects of a fee contract: what one subject pays (VALOR per
// hour times HORAS), what was paid so far, and the cost distribution that the
// fee novelties carry.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Chosen: one row per employee, contract consecutive and subject, so
// EMPMLLAVE is the primary key. CNSEMPH is CSTRING(13), ASIGNATRURA (the
// subject) CSTRING(21), TIPO CSTRING(2) ("A" takes part in the fee run);
// the dimensions are CSTRING(21) in the order the fee run reads them, with
// PRODUCTO as the one it does not use.
struct EMPM : Record {
  explicit EMPM(std::string_view prefix = "EMPM") : Record("EMPM", prefix) {}

  CStringField EMPLEADO{this, "EMPLEADO", 21};
  CStringField CNSEMPH{this, "CNSEMPH", 13};
  CStringField ASIGNATRURA{this, "ASIGNATRURA", 21};
  RealField VALOR{this, "VALOR"};
  RealField HORAS{this, "HORAS"};
  RealField ACUM_PAG{this, "ACUM_PAG"};
  CStringField TIPO{this, "TIPO", 2};
  CStringField AREA{this, "AREA", 21};
  CStringField DPTO{this, "DPTO", 21};
  CStringField CCOSTO{this, "CCOSTO", 21};
  CStringField GRUPO{this, "GRUPO", 21};
  CStringField SUBGRUPO{this, "SUBGRUPO", 21};
  CStringField UBICACION{this, "UBICACION", 21};
  CStringField NIVEL{this, "NIVEL", 21};
  CStringField SECCION{this, "SECCION", 21};
  CStringField SUC_CIA{this, "SUC_CIA", 21};
  CStringField DIVISION{this, "DIVISION", 21};
  CStringField SUBDIVISION{this, "SUBDIVISION", 21};
  CStringField PROYECTO{this, "PROYECTO", 21};
  CStringField PRODUCTO{this, "PRODUCTO", 21};
  CStringField CLASE_EMP{this, "CLASE_EMP", 21};
  CStringField REL_LABORAL{this, "REL_LABORAL", 21};
  CStringField REL_SINDICAL{this, "REL_SINDICAL", 21};

  Key EMPMLLAVE{this, "EMPMLLAVE", {&EMPLEADO, &CNSEMPH, &ASIGNATRURA}, Key::kPrimary};
};

}  // namespace koru::model

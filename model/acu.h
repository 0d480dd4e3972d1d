// ACU, the employees' accumulations: amounts accumulated per employee, payroll,
// year, month and concept.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// MES, CONCEPTO, HORAS and VALOR are chosen; rows are history, so CNSACU is an
// auto-numbered primary key (ACUCNS) and ACULLAVE is not unique.
struct ACU : Record {
  explicit ACU(std::string_view prefix = "ACU") : Record("ACU", prefix) {}

  CStringField EMPLEADO{this, "EMPLEADO", 21};
  CStringField TIPO_NOM{this, "TIPO_NOM", 5};
  CStringField CLASE_NOM{this, "CLASE_NOM", 5};
  CStringField ANO{this, "ANO", 5};
  CStringField MES{this, "MES", 3};
  CStringField CONCEPTO{this, "CONCEPTO", 5};
  RealField HORAS{this, "HORAS"};
  RealField VALOR{this, "VALOR"};
  LongField CNSACU{this, "CNSACU"};

  Key ACUCNS{this, "ACUCNS", {&CNSACU}, Key::kAutoNumber};
  Key ACULLAVE{this, "ACULLAVE", {&EMPLEADO, &TIPO_NOM, &CLASE_NOM, &ANO}};
};

}  // namespace koru::model

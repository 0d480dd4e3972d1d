// MLQ, the liquidated movement: one row per settled payroll line of an
// employee, concept and period. Read by the tips and the conversion into
// novelties; its values are scaled in place by the manual-tip adjustment.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Chosen here: the payroll keys as wide as the novelty's, EMPLEADO and OFICIO
// CSTRING(21). Lines have no natural key: CNSMLQ, assigned by the database,
// is the primary key (MLQCNS); MLQLLAVE (payroll keys, employee, concept) is
// not unique.
struct MLQ : Record {
  explicit MLQ(std::string_view prefix = "MLQ") : Record("MLQ", prefix) {}

  CStringField TIPO_NOM{this, "TIPO_NOM", 5};
  CStringField CLASE_NOM{this, "CLASE_NOM", 5};
  CStringField ANO{this, "ANO", 5};
  CStringField MES{this, "MES", 3};
  CStringField PERIODO{this, "PERIODO", 3};
  CStringField EMPLEADO{this, "EMPLEADO", 21};
  CStringField CONCEPTO{this, "CONCEPTO", 5};
  RealField HORAS{this, "HORAS"};
  RealField VALOR{this, "VALOR"};
  CStringField OFICIO{this, "OFICIO", 21};
  LongField CNSMLQ{this, "CNSMLQ"};

  Key MLQCNS{this, "MLQCNS", {&CNSMLQ}, Key::kAutoNumber};
  Key MLQLLAVE{this, "MLQLLAVE", {&TIPO_NOM, &CLASE_NOM, &ANO, &MES, &PERIODO, &EMPLEADO, &CONCEPTO}};
};

}  // namespace koru::model

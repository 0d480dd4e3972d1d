// CPT, the pay concepts: description, type and priority, the policies, the
// factor on the basic salary and the loan, savings and accumulation flags.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Chosen: CPTLLAVE1 is (TIPO, PRIORIDAD), the "by priority" order located by
// type; CPTLLAVE2 (POL_PERIOD) and CPTLLAVE3 (DESCRIPCION) are not unique.
struct CPT : Record {
  explicit CPT(std::string_view prefix = "CPT") : Record("CPT", prefix) {}

  CStringField CONCEPTO{this, "CONCEPTO", 5};
  CStringField DESCRIPCION{this, "DESCRIPCION", 61};
  CStringField TIPO{this, "TIPO", 2};
  LongField PRIORIDAD{this, "PRIORIDAD"};
  CStringField POL_PERIOD{this, "POL_PERIOD", 6};
  CStringField POL_DEF{this, "POL_DEF", 6};
  CStringField POL_CONSOL{this, "POL_CONSOL", 6};
  CStringField POL_RESTRIC{this, "POL_RESTRIC", 6};
  CStringField POL_FNOM{this, "POL_FNOM", 6};
  CStringField POL_PPTO{this, "POL_PPTO", 6};
  RealField FACTOR{this, "FACTOR"};
  CStringField MOD_PREST{this, "MOD_PREST", 2};
  CStringField MOD_AHORRO{this, "MOD_AHORRO", 2};
  CStringField ACUMULA{this, "ACUMULA", 2};

  Key CPTLLAVE{this, "CPTLLAVE", {&CONCEPTO}, Key::kPrimary};
  Key CPTLLAVE1{this, "CPTLLAVE1", {&TIPO, &PRIORIDAD}};
  Key CPTLLAVE2{this, "CPTLLAVE2", {&POL_PERIOD}};
  Key CPTLLAVE3{this, "CPTLLAVE3", {&DESCRIPCION}};
};

}  // namespace koru::model

// EMPC, the concepts of an employee's benefit record: the value of each
// benefit concept, and whether that value is calculated rather than fixed.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Chosen: CALCULADO is CSTRING(2) ("1" = calculated value); EMPCLLAVE
// (EMPLEADO, CNSEMPB, CONCEPTO) is unique and the primary key.
struct EMPC : Record {
  explicit EMPC(std::string_view prefix = "EMPC") : Record("EMPC", prefix) {}

  CStringField EMPLEADO{this, "EMPLEADO", 21};
  CStringField CNSEMPB{this, "CNSEMPB", 13};
  CStringField CONCEPTO{this, "CONCEPTO", 5};
  RealField VALOR{this, "VALOR"};
  CStringField CALCULADO{this, "CALCULADO", 2};

  Key EMPCLLAVE{this, "EMPCLLAVE", {&EMPLEADO, &CNSEMPB, &CONCEPTO}, Key::kPrimary};
};

}  // namespace koru::model

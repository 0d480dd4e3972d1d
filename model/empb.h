// EMPB, the benefit records of an employee, numbered per employee by CNSEMPB;
// their concepts are in EMPC.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Chosen: CNSEMPB is CSTRING(13) as in EMPC, and EMPBLLAVE (EMPLEADO,
// CNSEMPB) is the primary key; F_INICIO (DATE) is the date the record applies
// from.
struct EMPB : Record {
  explicit EMPB(std::string_view prefix = "EMPB") : Record("EMPB", prefix) {}

  CStringField EMPLEADO{this, "EMPLEADO", 21};
  CStringField CNSEMPB{this, "CNSEMPB", 13};
  DateField F_INICIO{this, "F_INICIO"};

  Key EMPBLLAVE{this, "EMPBLLAVE", {&EMPLEADO, &CNSEMPB}, Key::kPrimary};
};

}  // namespace koru::model

// EMPZ, the agreement-employee rows: each numbered by a consecutive that a
// novelty of the agreement may carry (NVN:CNSEMPZ).
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Chosen: CNSEMPZ, the row's consecutive and first field, is assigned by the
// database and is the primary key EMPZLLAVE0; EMPZLLAVE1 (CONVENIO, EMPLEADO)
// serves the per-agreement look-ups and is not unique.
struct EMPZ : Record {
  explicit EMPZ(std::string_view prefix = "EMPZ") : Record("EMPZ", prefix) {}

  LongField CNSEMPZ{this, "CNSEMPZ"};
  CStringField CONVENIO{this, "CONVENIO", 21};
  CStringField EMPLEADO{this, "EMPLEADO", 21};

  Key EMPZLLAVE0{this, "EMPZLLAVE0", {&CNSEMPZ}, Key::kAutoNumber};
  Key EMPZLLAVE1{this, "EMPZLLAVE1", {&CONVENIO, &EMPLEADO}};
};

}  // namespace koru::model

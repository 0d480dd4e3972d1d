// TVA, the vacation tables: per vacation type, the rule for the pending base
// of vacations (BAS_PEN_V).
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Chosen: the key on TIPO_VAC is TVALLAVE (primary); DESCRIPCION is
// CSTRING(31).
struct TVA : Record {
  explicit TVA(std::string_view prefix = "TVA") : Record("TVA", prefix) {}

  CStringField TIPO_VAC{this, "TIPO_VAC", 5};
  CStringField DESCRIPCION{this, "DESCRIPCION", 31};
  CStringField BAS_PEN_V{this, "BAS_PEN_V", 2};

  Key TVALLAVE{this, "TVALLAVE", {&TIPO_VAC}, Key::kPrimary};
};

}  // namespace koru::model

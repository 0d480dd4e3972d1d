// AXT, the aid types: one row per type code.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// The code takes the name of the aid's type.
struct AXT : Record {
  explicit AXT(std::string_view prefix = "AXT") : Record("AXT", prefix) {}

  CStringField AUXILIO{this, "AUXILIO", 11};
  CStringField DESCRIPCION{this, "DESCRIPCION", 31};

  Key AXTLLAVE{this, "AXTLLAVE", {&AUXILIO}, Key::kPrimary};
};

}  // namespace koru::model

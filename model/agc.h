// AGC, the concept groupings: one header row per grouping code (its concepts are
// in CAD).
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// The code takes the width of CAD's grouping; the description is chosen.
struct AGC : Record {
  explicit AGC(std::string_view prefix = "AGC") : Record("AGC", prefix) {}

  CStringField AGRUPACION{this, "AGRUPACION", 5};
  CStringField DESCRIPCION{this, "DESCRIPCION", 51};

  Key AGCLLAVE{this, "AGCLLAVE", {&AGRUPACION}, Key::kPrimary};
};

}  // namespace koru::model

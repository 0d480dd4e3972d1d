// TUR, the work shifts: one row per shift code.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// The code takes the width of the novelty's shift; the description is chosen.
struct TUR : Record {
  explicit TUR(std::string_view prefix = "TUR") : Record("TUR", prefix) {}

  CStringField TURNO{this, "TURNO", 5};
  CStringField DESCRIPCION{this, "DESCRIPCION", 51};

  Key TURLLAVE{this, "TURLLAVE", {&TURNO}, Key::kPrimary};
};

}  // namespace koru::model

// ARE, the areas: one row per area code.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Code and description widths are chosen; the code takes the name of the
// novelty's area.
struct ARE : Record {
  explicit ARE(std::string_view prefix = "ARE") : Record("ARE", prefix) {}

  CStringField AREA{this, "AREA", 21};
  CStringField DESCRIPCION{this, "DESCRIPCION", 51};

  Key ARELLAVE{this, "ARELLAVE", {&AREA}, Key::kPrimary};
};

}  // namespace koru::model

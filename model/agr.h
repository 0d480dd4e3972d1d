// AGR, the employee groupings: one row per grouping code.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Field names and the description are chosen.
struct AGR : Record {
  explicit AGR(std::string_view prefix = "AGR") : Record("AGR", prefix) {}

  CStringField AGRUPACION{this, "AGRUPACION", 21};
  CStringField DESCRIPCION{this, "DESCRIPCION", 51};

  Key AGRLLAVE{this, "AGRLLAVE", {&AGRUPACION}, Key::kPrimary};
};

}  // namespace koru::model

// RSI, the union relations: one row per union-relation code.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// The code takes the name and width of the novelty's union relation; the
// description is chosen.
struct RSI : Record {
  explicit RSI(std::string_view prefix = "RSI") : Record("RSI", prefix) {}

  CStringField REL_SINDICAL{this, "REL_SINDICAL", 21};
  CStringField DESCRIPCION{this, "DESCRIPCION", 51};

  Key RSILLAVE{this, "RSILLAVE", {&REL_SINDICAL}, Key::kPrimary};
};

}  // namespace koru::model

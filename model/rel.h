// REL, the labour relations: one row per labour-relation code.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// The code takes the name and width of the novelty's labour relation; the
// description is chosen.
struct REL : Record {
  explicit REL(std::string_view prefix = "REL") : Record("REL", prefix) {}

  CStringField REL_LABORAL{this, "REL_LABORAL", 21};
  CStringField DESCRIPCION{this, "DESCRIPCION", 51};

  Key RELLLAVE{this, "RELLLAVE", {&REL_LABORAL}, Key::kPrimary};
};

}  // namespace koru::model

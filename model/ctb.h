// CTB, the contract types: one row per contract-type code.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// The code takes the name and width of the novelty's contract type; the
// description is chosen.
struct CTB : Record {
  explicit CTB(std::string_view prefix = "CTB") : Record("CTB", prefix) {}

  CStringField TP_CONTR{this, "TP_CONTR", 5};
  CStringField DESCRIPCION{this, "DESCRIPCION", 51};

  Key CTBLLAVE{this, "CTBLLAVE", {&TP_CONTR}, Key::kPrimary};
};

}  // namespace koru::model

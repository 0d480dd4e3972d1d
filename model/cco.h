// CCO, the cost centres: one row per cost-centre code.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Code and description widths are chosen; the code takes the name of the
// novelty's cost centre.
struct CCO : Record {
  explicit CCO(std::string_view prefix = "CCO") : Record("CCO", prefix) {}

  CStringField CCOSTO{this, "CCOSTO", 21};
  CStringField DESCRIPCION{this, "DESCRIPCION", 51};

  Key CCOLLAVE{this, "CCOLLAVE", {&CCOSTO}, Key::kPrimary};
};

}  // namespace koru::model

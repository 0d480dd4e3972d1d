// CVR, the per-concept variables: one value per concept and variable key
// (such as "NVN:NVNAMLQ" = "S" for a concept carried over by the conversion).
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// The concept code is the first field. Chosen here: VARIABLE_ CSTRING(41)
// like the user-variable keys; DATO, a short text, CSTRING(51). CVRLLAVE
// (concept, variable) is primary.
struct CVR : Record {
  explicit CVR(std::string_view prefix = "CVR") : Record("CVR", prefix) {}

  CStringField CONCEPTO{this, "CONCEPTO", 5};
  CStringField VARIABLE_{this, "VARIABLE_", 41};
  CStringField DATO{this, "DATO", 51};

  Key CVRLLAVE{this, "CVRLLAVE", {&CONCEPTO, &VARIABLE_}, Key::kPrimary};
};

}  // namespace koru::model

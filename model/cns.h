// CNS, the consecutive numbers: one row per module key, holding the last
// number the numbering service gave out for that module ("VEPA": novelties).
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// The nine-character module code, then the consecutive. Chosen here: MODULO
// CSTRING(10), so that it holds all nine characters; CONSECUTIVO LONG.
// CNSLLAVE (the module code) is primary.
struct CNS : Record {
  explicit CNS(std::string_view prefix = "CNS") : Record("CNS", prefix) {}

  CStringField MODULO{this, "MODULO", 10};
  LongField CONSECUTIVO{this, "CONSECUTIVO"};

  Key CNSLLAVE{this, "CNSLLAVE", {&MODULO}, Key::kPrimary};
};

}  // namespace koru::model

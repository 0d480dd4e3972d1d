// PTLQ, a table of the suite that the criteria window opens with its
// relation group.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// KORU reads and writes none of its fields, so it is declared with its row
// number CNSPTLQ (auto-numbered primary key PTLQCNS) only.
struct PTLQ : Record {
  explicit PTLQ(std::string_view prefix = "PTLQ") : Record("PTLQ", prefix) {}

  LongField CNSPTLQ{this, "CNSPTLQ"};

  Key PTLQCNS{this, "PTLQCNS", {&CNSPTLQ}, Key::kAutoNumber};
};

}  // namespace koru::model

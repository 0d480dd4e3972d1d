// PTUD, a table of the suite that the hub and the criteria window open with
// their relation groups.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// KORU reads and writes none of its fields, so it is declared with its row
// number CNSPTUD (auto-numbered primary key PTUDCNS) only.
struct PTUD : Record {
  explicit PTUD(std::string_view prefix = "PTUD") : Record("PTUD", prefix) {}

  LongField CNSPTUD{this, "CNSPTUD"};

  Key PTUDCNS{this, "PTUDCNS", {&CNSPTUD}, Key::kAutoNumber};
};

}  // namespace koru::model

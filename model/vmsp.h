// VMSP, a table of the suite that the fee window opens with its relation
// group.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// KORU reads and writes none of its fields, so it is declared with its row
// number CNSVMSP (auto-numbered primary key VMSPCNS) only.
struct VMSP : Record {
  explicit VMSP(std::string_view prefix = "VMSP") : Record("VMSP", prefix) {}

  LongField CNSVMSP{this, "CNSVMSP"};

  Key VMSPCNS{this, "VMSPCNS", {&CNSVMSP}, Key::kAutoNumber};
};

}  // namespace koru::model

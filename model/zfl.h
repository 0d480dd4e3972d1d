// ZFL, the audit setting per table: not blank = changes are audited.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

struct ZFL : Record {
  explicit ZFL(std::string_view prefix = "ZFL") : Record("ZFL", prefix) {}
  CStringField TABLA{this, "TABLA", 21};
  CStringField AJUSTE{this, "AJUSTE", 19};
  Key ZFLLLAVE{this, "ZFLLLAVE", {&TABLA}, Key::kPrimary};
};

}  // namespace koru::model

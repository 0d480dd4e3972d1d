// ZSP, per-procedure security: "1" when codes per control are defined.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

struct ZSP : Record {
  explicit ZSP(std::string_view prefix = "ZSP") : Record("ZSP", prefix) {}
  CStringField APLICACION{this, "APLICACION", 13};
  CStringField PROCESO{this, "PROCESO", 26};
  CStringField SEGURIDAD{this, "SEGURIDAD", 2};
  Key ZSPLLAVE{this, "ZSPLLAVE", {&APLICACION, &PROCESO}, Key::kPrimary};
};

}  // namespace koru::model

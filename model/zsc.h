// ZSC, the security code of one control of one procedure for one security
// group: two characters, "1D" disable, "1" and another hide, "2x" disable
// while changing.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// CONTROL is "?" and the control's label, spelled as the window passes it.
struct ZSC : Record {
  explicit ZSC(std::string_view prefix = "ZSC") : Record("ZSC", prefix) {}
  CStringField APLICACION{this, "APLICACION", 13};
  CStringField PROCESO{this, "PROCESO", 26};
  CStringField CONTROL{this, "CONTROL", 42};
  CStringField GRUPO{this, "GRUPO", 5};
  CStringField CODIGO{this, "CODIGO", 3};
  Key ZSCLLAVE{this, "ZSCLLAVE", {&APLICACION, &PROCESO, &CONTROL, &GRUPO}, Key::kPrimary};
};

}  // namespace koru::model

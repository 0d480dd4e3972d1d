// CNM, the payroll classes, with the pending-base rule of their vacations.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Chosen here: DESCRIPCION CSTRING(31). CNMLLAVE (the class code) is primary.
struct CNM : Record {
  explicit CNM(std::string_view prefix = "CNM") : Record("CNM", prefix) {}

  CStringField CLASE_NOM{this, "CLASE_NOM", 5};
  CStringField DESCRIPCION{this, "DESCRIPCION", 31};
  CStringField BAS_PEN_V{this, "BAS_PEN_V", 2};

  Key CNMLLAVE{this, "CNMLLAVE", {&CLASE_NOM}, Key::kPrimary};
};

}  // namespace koru::model

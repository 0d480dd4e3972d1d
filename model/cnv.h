// CNV, the collective agreements (convenios) a payroll may work with.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Chosen here: DESCRIPCION CSTRING(51). CNVLLAVE (the agreement code) is
// primary.
struct CNV : Record {
  explicit CNV(std::string_view prefix = "CNV") : Record("CNV", prefix) {}

  CStringField CONVENIO{this, "CONVENIO", 21};
  CStringField DESCRIPCION{this, "DESCRIPCION", 51};

  Key CNVLLAVE{this, "CNVLLAVE", {&CONVENIO}, Key::kPrimary};
};

}  // namespace koru::model

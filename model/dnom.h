// DNOM, the distribution headers: one row per distribution (TIPO "PROPINA"
// marks a tip distribution, CODIGO is then an employee code).
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// The widths of TIPO and CODIGO and the description are chosen.
struct DNOM : Record {
  explicit DNOM(std::string_view prefix = "DNOM") : Record("DNOM", prefix) {}

  CStringField CNSDNOM{this, "CNSDNOM", 21};
  CStringField TIPO{this, "TIPO", 21};
  CStringField CODIGO{this, "CODIGO", 21};
  CStringField DESCRIPCION{this, "DESCRIPCION", 51};

  Key DNOMLLAVE{this, "DNOMLLAVE", {&CNSDNOM}, Key::kPrimary};
};

}  // namespace koru::model

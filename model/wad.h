// WAD, the values of the general tables: one row per table code and value.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Field names and the description are chosen.
struct WAD : Record {
  explicit WAD(std::string_view prefix = "WAD") : Record("WAD", prefix) {}

  CStringField CODIGO{this, "CODIGO", 9};
  CStringField VALOR{this, "VALOR", 41};
  CStringField DESCRIPCION{this, "DESCRIPCION", 51};

  Key WADLLAVE{this, "WADLLAVE", {&CODIGO, &VALOR}, Key::kPrimary};
};

}  // namespace koru::model

// AGD, the values an employee grouping can take: one row per grouping and value.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Field names and the description are chosen; the value is the second field.
struct AGD : Record {
  explicit AGD(std::string_view prefix = "AGD") : Record("AGD", prefix) {}

  CStringField AGRUPACION{this, "AGRUPACION", 21};
  CStringField DATO{this, "DATO", 21};
  CStringField DESCRIPCION{this, "DESCRIPCION", 51};

  Key AGDLLAVE{this, "AGDLLAVE", {&AGRUPACION, &DATO}, Key::kPrimary};
};

}  // namespace koru::model

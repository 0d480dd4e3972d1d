// DTS, the structure values: the allowed values of a structure kind that is
// not held per company, each with its description.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Chosen here: INDICE for the kind, CODIGO for the value, DESCRIPCION
// CSTRING(51). DTSLLAVE (kind, value) is primary.
struct DTS : Record {
  explicit DTS(std::string_view prefix = "DTS") : Record("DTS", prefix) {}

  CStringField INDICE{this, "INDICE", 21};
  CStringField CODIGO{this, "CODIGO", 21};
  CStringField DESCRIPCION{this, "DESCRIPCION", 51};

  Key DTSLLAVE{this, "DTSLLAVE", {&INDICE, &CODIGO}, Key::kPrimary};
};

}  // namespace koru::model

// DTX, the structure values held per company: the allowed values of a kind
// for one company, each with its description.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Chosen here: INDICE for the kind, CODIGO for the value, COMPANIA for the
// company, DESCRIPCION CSTRING(51). DTXLLAVE (company, kind, value) is
// primary.
struct DTX : Record {
  explicit DTX(std::string_view prefix = "DTX") : Record("DTX", prefix) {}

  CStringField INDICE{this, "INDICE", 21};
  CStringField CODIGO{this, "CODIGO", 21};
  CStringField COMPANIA{this, "COMPANIA", 21};
  CStringField DESCRIPCION{this, "DESCRIPCION", 51};

  Key DTXLLAVE{this, "DTXLLAVE", {&COMPANIA, &INDICE, &CODIGO}, Key::kPrimary};
};

}  // namespace koru::model

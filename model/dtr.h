// DTR, the structure kinds ("Ccosto", "Area", "TipoNomina", ...): whether a
// kind's values are held per company, in DTX, or once, in DTS.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Chosen here: INDICE for the kind code; IND_CIA, the per-company flag, a
// SHORT (non-zero = per company); DESCRIPCION CSTRING(51). DTRLLAVE (the kind
// code) is primary.
struct DTR : Record {
  explicit DTR(std::string_view prefix = "DTR") : Record("DTR", prefix) {}

  CStringField INDICE{this, "INDICE", 21};
  ShortField IND_CIA{this, "IND_CIA"};
  CStringField DESCRIPCION{this, "DESCRIPCION", 51};

  Key DTRLLAVE{this, "DTRLLAVE", {&INDICE}, Key::kPrimary};
};

}  // namespace koru::model

// PLT, the general tables (policies among them): one header row per table code.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Field names, the description and the kind TIPO (which separates policies from
// other general tables) are chosen; PLTLLAVE1 lists the tables of one kind.
struct PLT : Record {
  explicit PLT(std::string_view prefix = "PLT") : Record("PLT", prefix) {}

  CStringField CODIGO{this, "CODIGO", 9};
  CStringField DESCRIPCION{this, "DESCRIPCION", 51};
  CStringField TIPO{this, "TIPO", 5};

  Key PLTLLAVE{this, "PLTLLAVE", {&CODIGO}, Key::kPrimary};
  Key PLTLLAVE1{this, "PLTLLAVE1", {&TIPO, &CODIGO}};
};

}  // namespace koru::model

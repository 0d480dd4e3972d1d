// VSV, the user variables: a setting read by key for one user of one company,
// created with its description, type and default on first read.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Chosen here: IDVARIABLE CSTRING(41) (keys such as "Vepa:WinNvCritDebug");
// USUARIO CSTRING(31) and COMPANIA CSTRING(21) like the suite's user and
// company codes; DESCRIPCION CSTRING(101); TIPO CSTRING(21) ("Alfanumerica"
// or "Numerica"); DEFECTO and VALOR CSTRING(256). VSVLLAVE (variable, company,
// user) is primary.
struct VSV : Record {
  explicit VSV(std::string_view prefix = "VSV") : Record("VSV", prefix) {}

  CStringField IDVARIABLE{this, "IDVARIABLE", 41};
  CStringField COMPANIA{this, "COMPANIA", 21};
  CStringField USUARIO{this, "USUARIO", 31};
  CStringField DESCRIPCION{this, "DESCRIPCION", 101};
  CStringField TIPO{this, "TIPO", 21};
  CStringField DEFECTO{this, "DEFECTO", 256};
  CStringField VALOR{this, "VALOR", 256};

  Key VSVLLAVE{this, "VSVLLAVE", {&IDVARIABLE, &COMPANIA, &USUARIO}, Key::kPrimary};
};

}  // namespace koru::model

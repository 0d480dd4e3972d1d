// ASV, the self-service rules: which employees and which concepts a user of
// a company may see. A user without rows of a kind sees every row of it.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// TABLA is "EMP" for an employee code or "CPT" for a concept code in CODIGO;
// a user with at least one row of a kind sees only the codes listed for it.
// ASVLLAVE (company, user, kind, code) is primary.
struct ASV : Record {
  explicit ASV(std::string_view prefix = "ASV") : Record("ASV", prefix) {}

  CStringField COMPANIA{this, "COMPANIA", 21};
  CStringField USUARIO{this, "USUARIO", 31};
  CStringField TABLA{this, "TABLA", 5};
  CStringField CODIGO{this, "CODIGO", 21};

  Key ASVLLAVE{this, "ASVLLAVE", {&COMPANIA, &USUARIO, &TABLA, &CODIGO}, Key::kPrimary};
};

}  // namespace koru::model

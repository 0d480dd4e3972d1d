// ASE, the employees' association concepts: the amount an employee has under one
// concept of one association.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// ASELLAVE (employee, association, concept) is the primary key.
struct ASE : Record {
  explicit ASE(std::string_view prefix = "ASE") : Record("ASE", prefix) {}

  CStringField EMPLEADO{this, "EMPLEADO", 21};
  CStringField ASOCIACION{this, "ASOCIACION", 5};
  CStringField CONCEPTO{this, "CONCEPTO", 5};
  RealField VALOR{this, "VALOR"};

  Key ASELLAVE{this, "ASELLAVE", {&EMPLEADO, &ASOCIACION, &CONCEPTO}, Key::kPrimary};
};

}  // namespace koru::model

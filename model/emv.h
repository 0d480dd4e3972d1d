// EMV, the employee variables: one text value per employee and variable id (the
// path of the employee's photo, the number of dependents, ...).
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Field names and the value's width are chosen; EMVLLAVE (employee, variable)
// is the primary key.
struct EMV : Record {
  explicit EMV(std::string_view prefix = "EMV") : Record("EMV", prefix) {}

  CStringField EMPLEADO{this, "EMPLEADO", 21};
  CStringField VARIABLE{this, "VARIABLE", 21};
  CStringField VALOR{this, "VALOR", 256};

  Key EMVLLAVE{this, "EMVLLAVE", {&EMPLEADO, &VARIABLE}, Key::kPrimary};
};

}  // namespace koru::model

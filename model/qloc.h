// QLOC, the row buffer of the module-wide employee queue of the transfer
// employee list: one entry per employee code, with surname and name.
#pragma once

#include "platform/runtime/field.h"

namespace koru::model {

struct QLOC : FieldGroup {
  QLOC() : FieldGroup("QLOC") {}

  StringField EMPLEADO{this, "EMPLEADO", 20};
  StringField NOMBRE{this, "NOMBRE", 40};
};

}  // namespace koru::model

// SELFSV, the self-service request ZEB:SELFSV handed to the self-service
// service: cleared, then filled before each call.
#pragma once

#include "platform/runtime/field.h"

namespace koru::model {

// DATO1 holds a table name ("NVN", "EMP") when the user's condition on that
// table is asked for, or an employee code when one row is checked; DATO3 holds
// the concept code of the row checked; DATO2 is left blank by the module.
struct SELFSV : FieldGroup {
  SELFSV() : FieldGroup("SELFSV") {}

  CStringField DATO1{this, "DATO1", 21};
  CStringField DATO2{this, "DATO2", 21};
  CStringField DATO3{this, "DATO3", 21};
};

}  // namespace koru::model

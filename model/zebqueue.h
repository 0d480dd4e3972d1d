// The control queues of the access-rights pattern: the names of a window's
// securable controls, and the (always empty) field queue handed with them to
// the security-definition dialog.
#pragma once

#include "platform/runtime/field.h"

namespace koru::model {

struct ZEBQUEUECTL : FieldGroup {
  ZEBQUEUECTL() : FieldGroup("ZEBQUEUECTL") {}
  StringField NOMBRECONTROL{this, "NOMBRECONTROL", 41};
};

struct ZEBQUEUECMP : FieldGroup {
  ZEBQUEUECMP() : FieldGroup("ZEBQUEUECMP") {}
  StringField NOMBRECAMPO{this, "NOMBRECAMPO", 41};
  StringField ARCHIVO{this, "ARCHIVO", 41};
};

}  // namespace koru::model

// The parameter queue of a list export: one text per row (column selector,
// separator, language, three settings, the format list).
#pragma once

#include "platform/runtime/field.h"

namespace koru::model {

struct Q6 : FieldGroup {
  Q6() : FieldGroup("Q6") {}

  CStringField FIELDPAR{this, "FIELDPAR", 300};
};

}  // namespace koru::model

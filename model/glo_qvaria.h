// QVARIA, the suite's structure GLO:QVARIA. The module reads only its re-dock
// indicator: non-zero asks the menu tree to dock and show itself again.
#pragma once

#include "platform/runtime/field.h"

namespace koru::model {

struct QVARIA : FieldGroup {
  QVARIA() : FieldGroup("QVARIA") {}

  LongField ACOPLAR{this, "ACOPLAR"};
};

}  // namespace koru::model

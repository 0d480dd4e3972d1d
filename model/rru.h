// RRU, the process log: one line of text per row, written and never read
// back. A longer text is cut at the field's width.
#pragma once

#include "platform/runtime/field.h"

namespace koru::model {

struct RRU : FieldGroup {
  RRU() : FieldGroup("RRU") {}

  StringField LINEA{this, "LINEA", 1500};
};

}  // namespace koru::model

// ASC4, the text-line file of the novelty report's text outputs and the
// profit-sharing export: one line per record.
#pragma once

#include "platform/runtime/field.h"

namespace koru::model {

struct ASC4 : FieldGroup {
  ASC4() : FieldGroup("ASC4") {}

  StringField STRING{this, "STRING", 5000};
};

}  // namespace koru::model

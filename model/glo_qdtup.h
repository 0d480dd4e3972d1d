// QDTUP, the row buffer of GLO:QDTUP: the suite's parent/child pairs of
// cost-dimension codes (a parent kind and code, a child kind and code).
#pragma once

#include "platform/runtime/field.h"

namespace koru::model {

struct QDTUP : FieldGroup {
  QDTUP() : FieldGroup("QDTUP") {}

  StringField INDICEPAPA{this, "INDICEPAPA", 31};
  StringField CODIGOPAPA{this, "CODIGOPAPA", 31};
  StringField INDICEHIJO{this, "INDICEHIJO", 31};
  StringField CODIGOHIJO{this, "CODIGOHIJO", 31};
};

}  // namespace koru::model

// QLDTUP, the row buffer of a capture window's own queue of parent/child
// dimension pairs: one row per parent kind, parent code and child kind.
#pragma once

#include "platform/runtime/field.h"

namespace koru::model {

// CODIGOHIJO is the first child code met for the parent code and NRO the
// number of child codes met; CAMPO_INDICEPAPA names the parent dimension's
// record field as "TABLE:FIELD".
struct QLDTUP : FieldGroup {
  QLDTUP() : FieldGroup("QLDTUP") {}

  CStringField INDICEPAPA{this, "INDICEPAPA", 21};
  CStringField CODIGOPAPA{this, "CODIGOPAPA", 21};
  CStringField INDICEHIJO{this, "INDICEHIJO", 21};
  CStringField CODIGOHIJO{this, "CODIGOHIJO", 21};
  LongField NRO{this, "NRO"};
  StringField CAMPO_INDICEPAPA{this, "CAMPO_INDICEPAPA", 21};
};

}  // namespace koru::model

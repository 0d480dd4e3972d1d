// LQCL, the row buffer of a capture window's own queue of configured cost
// dimensions: one row per dimension kind, kept in CLASIFICA order. The
// buffer is also the dimension that the window is checking or looking up.
#pragma once

#include "platform/runtime/field.h"

namespace koru::model {

// CLASIFICA is the kind and the queue's key; DESDE the value being checked
// or chosen; CAMPO the dimension's column as "TABLE.FIELD"; IND_CIA non-zero
// keeps the kind's values per company (DTX); PROMPT is not filled by the
// capture windows; ES_HIJO 1 marks a child of the dimension INDICEPAPA whose
// values carry several child values.
struct LQCL : FieldGroup {
  LQCL() : FieldGroup("LQCL") {}

  CStringField CLASIFICA{this, "CLASIFICA", 61};
  CStringField DESDE{this, "DESDE", 21};
  CStringField CAMPO{this, "CAMPO", 41};
  ByteField IND_CIA{this, "IND_CIA"};
  StringField PROMPT{this, "PROMPT", 40};
  ByteField ES_HIJO{this, "ES_HIJO"};
  StringField INDICEPAPA{this, "INDICEPAPA", 20};
};

}  // namespace koru::model

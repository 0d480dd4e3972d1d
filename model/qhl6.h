// The column queue of a list export: one row per list column, with its
// number from 1, its title, its width in characters and its display picture.
#pragma once

#include "platform/runtime/field.h"

namespace koru::model {

struct QHL6 : FieldGroup {
  QHL6() : FieldGroup("QHL6") {}

  ShortField ID{this, "ID"};
  StringField NOMBRE{this, "NOMBRE", 100};
  ShortField LONGITUD{this, "LONGITUD"};
  StringField PICT{this, "PICT", 50};
};

}  // namespace koru::model

// NVT, the tip file: one fixed 55-byte record per tip share that could not
// be written as a novelty (employee, trade, value as "N013.2" text), ending in
// its own carriage return and line feed.
#pragma once

#include <cstddef>

#include "platform/runtime/field.h"

namespace koru::model {

// The record carries its line end in FIN (13) and LIN (10), so the file must
// be written without a further separator to keep 55 bytes per record.
struct NVT : FieldGroup {
  static constexpr size_t kWidth = 55;

  NVT() : FieldGroup("NVT") {}

  StringField EMPLEADO{this, "EMPLEADO", 20};
  StringField OFICIO{this, "OFICIO", 20};
  StringField VALOR{this, "VALOR", 13};
  StringField FIN{this, "FIN", 1};
  StringField LIN{this, "LIN", 1};
};

}  // namespace koru::model

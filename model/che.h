// CHE, the savings classes: one row per class code.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// The code takes the name of the account's class.
struct CHE : Record {
  explicit CHE(std::string_view prefix = "CHE") : Record("CHE", prefix) {}

  CStringField CLASE_AHE{this, "CLASE_AHE", 5};
  CStringField DESCRIPCION{this, "DESCRIPCION", 31};

  Key CHELLAVE{this, "CHELLAVE", {&CLASE_AHE}, Key::kPrimary};
};

}  // namespace koru::model

// ASO, the associations (funds, unions and the like an employee belongs to).
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// The description is chosen.
struct ASO : Record {
  explicit ASO(std::string_view prefix = "ASO") : Record("ASO", prefix) {}

  CStringField ASOCIACION{this, "ASOCIACION", 5};
  CStringField DESCRIPCION{this, "DESCRIPCION", 51};

  Key ASOLLAVE{this, "ASOLLAVE", {&ASOCIACION}, Key::kPrimary};
};

}  // namespace koru::model

// MND, the currencies: one row per currency code.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// The description is chosen.
struct MND : Record {
  explicit MND(std::string_view prefix = "MND") : Record("MND", prefix) {}

  CStringField MONEDA{this, "MONEDA", 4};
  CStringField DESCRIPCION{this, "DESCRIPCION", 31};

  Key MNDLLAVE{this, "MNDLLAVE", {&MONEDA}, Key::kPrimary};
};

}  // namespace koru::model

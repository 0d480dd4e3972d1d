// MNDC, the currency rates: the rate of a currency against a payroll's currency
// from a date on.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Field names are chosen; MNDCLLAVE is (payroll currency, currency, date), one
// rate per day.
struct MNDC : Record {
  explicit MNDC(std::string_view prefix = "MNDC") : Record("MNDC", prefix) {}

  DateField FECHA{this, "FECHA"};
  CStringField MONEDA{this, "MONEDA", 4};
  RealField TASA{this, "TASA"};
  CStringField MONEDA_NOM{this, "MONEDA_NOM", 4};

  Key MNDCLLAVE{this, "MNDCLLAVE", {&MONEDA_NOM, &MONEDA, &FECHA}, Key::kPrimary};
};

}  // namespace koru::model

// MNDC, the currency rates: the rate of a currency against a payroll's currency
// from a date on.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Field names are chosen; TIPOTASA is the rate type (CSTRING(2), like the
// payroll's). MNDCLLAVE is (payroll currency, currency, date, rate type): one
// rate of each type per day.
struct MNDC : Record {
  explicit MNDC(std::string_view prefix = "MNDC") : Record("MNDC", prefix) {}

  DateField FECHA{this, "FECHA"};
  CStringField MONEDA{this, "MONEDA", 4};
  RealField TASA{this, "TASA"};
  CStringField MONEDA_NOM{this, "MONEDA_NOM", 4};
  CStringField TIPOTASA{this, "TIPOTASA", 2};

  Key MNDCLLAVE{this, "MNDCLLAVE", {&MONEDA_NOM, &MONEDA, &FECHA, &TIPOTASA}, Key::kPrimary};
};

}  // namespace koru::model

// NOM, the payrolls: one row per payroll type and class, with the payroll's
// currency and calendar mode.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Chosen here: DESCRIPCION CSTRING(31) (shown 30 wide); MONEDA, the payroll's
// currency, CSTRING(4) like every currency code; Calendario, the calendar
// mode ("C" = calendar days), CSTRING(2); TIPOTASA, the exchange-rate type
// by which a salary held in another currency is converted, CSTRING(2) (blank:
// the rates of no particular type). NOMLLAVE is primary.
struct NOM : Record {
  explicit NOM(std::string_view prefix = "NOM") : Record("NOM", prefix) {}

  CStringField TIPO_NOM{this, "TIPO_NOM", 5};
  CStringField CLASE_NOM{this, "CLASE_NOM", 5};
  CStringField DESCRIPCION{this, "DESCRIPCION", 31};
  CStringField MONEDA{this, "MONEDA", 4};
  CStringField Calendario{this, "Calendario", 2};
  CStringField TIPOTASA{this, "TIPOTASA", 2};

  Key NOMLLAVE{this, "NOMLLAVE", {&TIPO_NOM, &CLASE_NOM}, Key::kPrimary};
};

}  // namespace koru::model

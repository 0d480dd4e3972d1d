// TRV, the vacation-return tables: per table code, the ranges of vacation
// days and whether an advance is paid to an employee back from that many days.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Chosen: a row covers DIAS_DESDE to DIAS_HASTA days, both included; PAGA is
// the verdict (0 = not paid, above 0 = paid). TRVLLAVE (table, first day of
// the range) is primary.
struct TRV : Record {
  explicit TRV(std::string_view prefix = "TRV") : Record("TRV", prefix) {}

  CStringField TABLA{this, "TABLA", 5};
  RealField DIAS_DESDE{this, "DIAS_DESDE"};
  RealField DIAS_HASTA{this, "DIAS_HASTA"};
  ByteField PAGA{this, "PAGA"};
  CStringField DESCRIPCION{this, "DESCRIPCION", 31};

  Key TRVLLAVE{this, "TRVLLAVE", {&TABLA, &DIAS_DESDE}, Key::kPrimary};
};

}  // namespace koru::model

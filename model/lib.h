// LIB, the deduction instalments of the loans: one row per loan and instalment.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// LIBLLAVE (loan, instalment number) is the primary key and the link to MSP.
struct LIB : Record {
  explicit LIB(std::string_view prefix = "LIB") : Record("LIB", prefix) {}

  CStringField N_PRESTAMO{this, "N_PRESTAMO", 13};
  CStringField CUOTA_P{this, "CUOTA_P", 4};
  CStringField CONCEPTO{this, "CONCEPTO", 5};
  DateField FECHA{this, "FECHA"};
  CStringField TP_ASOC{this, "TP_ASOC", 2};
  RealField VALOR{this, "VALOR"};
  RealField ACUM_PAG{this, "ACUM_PAG"};
  CStringField CPTO_ASOC{this, "CPTO_ASOC", 5};

  Key LIBLLAVE{this, "LIBLLAVE", {&N_PRESTAMO, &CUOTA_P}, Key::kPrimary};
};

}  // namespace koru::model

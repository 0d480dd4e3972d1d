// EMPP, the fee payments of a contract subject: one row per payment, still to
// pay while ESTADO is "1". The payment code is the first column, since the fee
// run reads joined rows into this record by position.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Chosen: the payment code CNSEMPP (CSTRING(21)) identifies a payment and is
// the primary key EMPPLLAVE; the payment value is VALOR (REAL) and its date
// F_PAGO (DATE); CNSEMPH and ASIGNATRURA match EMPM, and EMPPLLAVE1 (EMPLEADO,
// CNSEMPH, ASIGNATRURA) finds a subject's payments.
struct EMPP : Record {
  explicit EMPP(std::string_view prefix = "EMPP") : Record("EMPP", prefix) {}

  CStringField CNSEMPP{this, "CNSEMPP", 21};
  CStringField EMPLEADO{this, "EMPLEADO", 21};
  CStringField CNSEMPH{this, "CNSEMPH", 13};
  CStringField ASIGNATRURA{this, "ASIGNATRURA", 21};
  CStringField ESTADO{this, "ESTADO", 2};
  RealField VALOR{this, "VALOR"};
  DateField F_PAGO{this, "F_PAGO"};

  Key EMPPLLAVE{this, "EMPPLLAVE", {&CNSEMPP}, Key::kPrimary};
  Key EMPPLLAVE1{this, "EMPPLLAVE1", {&EMPLEADO, &CNSEMPH, &ASIGNATRURA}};
};

}  // namespace koru::model

// AHE, the employees' savings accounts: one row per account number.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// AHELLAVE_N (account number) is the primary key; AHELLAVE lists an employee's
// accounts by concept, the account number breaking ties.
struct AHE : Record {
  explicit AHE(std::string_view prefix = "AHE") : Record("AHE", prefix) {}

  CStringField N_AHORRO{this, "N_AHORRO", 13};
  CStringField EMPLEADO{this, "EMPLEADO", 21};
  CStringField CPTO{this, "CPTO", 5};
  CStringField CLASE_AHE{this, "CLASE_AHE", 5};
  DateField F_DEPOSITO{this, "F_DEPOSITO"};
  DateField F_ULT_AHOR{this, "F_ULT_AHOR"};
  RealField VR_CUOTA{this, "VR_CUOTA"};
  RealField ACUMULADO{this, "ACUMULADO"};

  Key AHELLAVE_N{this, "AHELLAVE_N", {&N_AHORRO}, Key::kPrimary};
  Key AHELLAVE{this, "AHELLAVE", {&EMPLEADO, &CPTO, &N_AHORRO}};
};

}  // namespace koru::model

// VAC, the vacation rows of an employee: per year and consecutive, the
// planned and real departure and return, the days taken in time or paid in
// money, and the period in which they were liquidated.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Chosen: F_SAL_P and F_REG_P are the planned departure and return (DATE);
// VACLLAVE (EMPLEADO, ANO, CNS) is unique by meaning and the primary key.
struct VAC : Record {
  explicit VAC(std::string_view prefix = "VAC") : Record("VAC", prefix) {}

  CStringField EMPLEADO{this, "EMPLEADO", 21};
  LongField ANO{this, "ANO"};
  ShortField CNS{this, "CNS"};
  DateField F_SAL_P{this, "F_SAL_P"};
  DateField F_REG_P{this, "F_REG_P"};
  CStringField IND_VAC{this, "IND_VAC", 2};
  RealField DIAS_VAC{this, "DIAS_VAC"};
  DateField F_SAL_R{this, "F_SAL_R"};
  DateField F_REG_R{this, "F_REG_R"};
  CStringField ESTADO{this, "ESTADO", 2};
  CStringField IND_DINERO{this, "IND_DINERO", 2};
  RealField DIAS_DIN{this, "DIAS_DIN"};
  CStringField ANOP{this, "ANOP", 5};
  CStringField MESP{this, "MESP", 3};
  CStringField PRDP{this, "PRDP", 3};
  DateField F_ID{this, "F_ID"};
  DateField F_FD{this, "F_FD"};
  RealField DIAS_P{this, "DIAS_P"};
  RealField DIAS_T{this, "DIAS_T"};

  Key VACLLAVE{this, "VACLLAVE", {&EMPLEADO, &ANO, &CNS}, Key::kPrimary};
};

}  // namespace koru::model

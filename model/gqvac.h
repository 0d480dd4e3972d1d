// GQVAC, the result record of the vacation-day service: one vacation row of
// the employee classified against a date window, or a total row, as the 117
// bytes a caller's queue receives.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/runtime/field.h"

namespace koru::model {

// PROCESO: 0 vacation row, 1 total row of a load, 2 total row of a recount.
// The day counts DIASLIQ to DIASDSP are REAL; the copied day fields are the
// whole parts of the vacation row's. Stored widths: BYTE 1, SHORT 2, LONG and
// dates 4, REAL 8, CSTRING(n) n.
struct GQVAC : FieldGroup {
  static constexpr size_t kWidth = 117;
  static constexpr uint8_t kVacationRow = 0;
  static constexpr uint8_t kLoadTotal = 1;
  static constexpr uint8_t kRecountTotal = 2;

  GQVAC() : FieldGroup("GQVAC") {}

  ByteField PROCESO{this, "PROCESO"};
  LongField ANO{this, "ANO"};
  ShortField CNS{this, "CNS"};
  CStringField IND_DINERO{this, "IND_DINERO", 2};
  LongField DIAS_DIN{this, "DIAS_DIN"};
  DateField F_I{this, "F_I"};
  DateField F_F{this, "F_F"};
  DateField F_SAL_R{this, "F_SAL_R"};
  DateField F_REG_R{this, "F_REG_R"};
  CStringField IND_VAC{this, "IND_VAC", 2};
  LongField DIAS_VAC{this, "DIAS_VAC"};
  LongField DIAS_P{this, "DIAS_P"};
  RealField DIAS_T{this, "DIAS_T"};
  CStringField ESTADO{this, "ESTADO", 2};
  CStringField ANOP{this, "ANOP", 5};
  CStringField MESP{this, "MESP", 3};
  CStringField PRDP{this, "PRDP", 3};
  ByteField W_VAC{this, "W_VAC"};
  RealField DIAS_VR{this, "DIAS_VR"};
  RealField DIASLIQ{this, "DIASLIQ"};
  RealField DIASVAC{this, "DIASVAC"};
  RealField DIASVACQ{this, "DIASVACQ"};
  RealField DIASREG{this, "DIASREG"};
  RealField DIASANT{this, "DIASANT"};
  RealField DIASDSP{this, "DIASDSP"};
};

}  // namespace koru::model

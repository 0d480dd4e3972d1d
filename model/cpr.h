// CPR, the payroll periods: one row per payroll type, class, year, month and
// period, with the period's dates and its closing state.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Chosen here: DESCRIPCION CSTRING(31) (shown 30 wide); CIERRE, the
// one-character closing mark, and ESTADO, the one-character state ("D", "V",
// blank = open), CSTRING(2) each; MES_CONTABLE, the accounting month copied
// into fee novelties, CSTRING(3) like the novelty's. CPRLLAVE is primary.
struct CPR : Record {
  explicit CPR(std::string_view prefix = "CPR") : Record("CPR", prefix) {}

  CStringField TIPO_NOM{this, "TIPO_NOM", 5};
  CStringField CLASE_NOM{this, "CLASE_NOM", 5};
  CStringField ANO{this, "ANO", 5};
  CStringField MES{this, "MES", 3};
  CStringField PERIODO{this, "PERIODO", 3};
  CStringField DESCRIPCION{this, "DESCRIPCION", 31};
  DateField F_INI{this, "F_INI"};
  DateField F_FIN{this, "F_FIN"};
  CStringField CIERRE{this, "CIERRE", 2};
  CStringField ESTADO{this, "ESTADO", 2};
  CStringField MES_CONTABLE{this, "MES_CONTABLE", 3};

  Key CPRLLAVE{this, "CPRLLAVE", {&TIPO_NOM, &CLASE_NOM, &ANO, &MES, &PERIODO}, Key::kPrimary};
};

}  // namespace koru::model

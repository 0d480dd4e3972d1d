// TNM, the payroll types: days of the period and hours of a working day and
// of a salary advance, per payroll type.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Chosen here: DESCRIPCION CSTRING(31). TNMLLAVE (the type code) is primary.
struct TNM : Record {
  explicit TNM(std::string_view prefix = "TNM") : Record("TNM", prefix) {}

  CStringField TIPO_NOM{this, "TIPO_NOM", 5};
  CStringField DESCRIPCION{this, "DESCRIPCION", 31};
  RealField DIAS_P{this, "DIAS_P"};
  RealField HRS_DIA{this, "HRS_DIA"};
  RealField HRS_ANTICIPO{this, "HRS_ANTICIPO"};

  Key TNMLLAVE{this, "TNMLLAVE", {&TIPO_NOM}, Key::kPrimary};
};

}  // namespace koru::model

// EMPH, the fee contracts of an employee: the header that the contract
// subjects (EMPM) and their payments (EMPP) hang from by CNSEMPH.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Chosen: CNSEMPH is the contract consecutive, CSTRING(13) (up to twelve
// characters, digits in practice), unique per employee, so EMPHLLAVE
// (EMPLEADO, CNSEMPH) is the primary key; F_INICIO and F_FIN (DATE) bound the
// contract, DESCRIPCION is CSTRING(51) and ESTADO CSTRING(2).
struct EMPH : Record {
  explicit EMPH(std::string_view prefix = "EMPH") : Record("EMPH", prefix) {}

  CStringField EMPLEADO{this, "EMPLEADO", 21};
  CStringField CNSEMPH{this, "CNSEMPH", 13};
  DateField F_INICIO{this, "F_INICIO"};
  DateField F_FIN{this, "F_FIN"};
  CStringField DESCRIPCION{this, "DESCRIPCION", 51};
  CStringField ESTADO{this, "ESTADO", 2};

  Key EMPHLLAVE{this, "EMPHLLAVE", {&EMPLEADO, &CNSEMPH}, Key::kPrimary};
};

}  // namespace koru::model

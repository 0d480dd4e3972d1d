// IN, the 66-character action record that the suite's web server passes to
// the novelty hub to start a generation unattended: fixed-width text fields,
// no separators and no terminator.
#pragma once

#include <cstddef>

#include "platform/runtime/field.h"

namespace koru::model {

// TPPROCESO is the action code ("14.0", "14.1", "14.2"); the three values are
// numbers written as text; TIPONVN "U" selects VALOR1 and VALOR2.
struct IN : FieldGroup {
  static constexpr size_t kWidth = 66;

  IN() : FieldGroup("IN") {}

  StringField TPPROCESO{this, "TPPROCESO", 4};
  StringField TIPO_NOM{this, "TIPO_NOM", 4};
  StringField CLASE_NOM{this, "CLASE_NOM", 4};
  StringField ANO{this, "ANO", 4};
  StringField MES{this, "MES", 2};
  StringField PRD{this, "PRD", 2};
  StringField ENVIO{this, "ENVIO", 2};
  StringField VALOR_PROPINA{this, "VALOR_PROPINA", 10};
  StringField TIPONVN{this, "TIPONVN", 1};
  StringField IND_CONVENIO{this, "IND_CONVENIO", 1};
  StringField CONVENIO{this, "CONVENIO", 12};
  StringField VALOR1{this, "VALOR1", 10};
  StringField VALOR2{this, "VALOR2", 10};
};

}  // namespace koru::model

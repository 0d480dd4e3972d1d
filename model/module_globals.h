// The module's own process-wide values that are not suite globals: the names
// of the files last handled, the values an unattended call hands to the
// criteria generation, the transfer condition, the capture defaults and the
// once-flags of the host entries. One instance per loaded module.
#pragma once

#include "platform/runtime/field.h"

namespace koru::model {

// ULTIMA_F_P_LIQ is the liquidation date last accepted in a novelty form;
// CPTO_OFICIO is non-zero when a novelty's trade follows its concept.
// InitDone and KillDone are 0 when the module loads and are never reset.
struct ModuleGlobals : FieldGroup {
  ModuleGlobals() : FieldGroup("KORU") {}

  CStringField NOMBRE_LOG{this, "NOMBRE_LOG", 256};
  StringField NOMBRE_ASC4{this, "NOMBRE_ASC4", 80};
  StringField NOMBRE_NVT{this, "NOMBRE_NVT", 255};
  CStringField FILTRO_DTRV{this, "FILTRO_DTRV", 10040};
  RealField PARAM_VALOR{this, "PARAM_VALOR"};
  StringField PARAM_TIPO{this, "PARAM_TIPO", 1};
  RealField PARAM_VALOR_U{this, "PARAM_VALOR_U"};
  RealField PARAM_VALOR2_U{this, "PARAM_VALOR2_U"};
  DateField ULTIMA_F_P_LIQ{this, "ULTIMA_F_P_LIQ"};
  ByteField CPTO_OFICIO{this, "CPTO_OFICIO"};
  ByteField InitDone{this, "InitDone"};
  ByteField KillDone{this, "KillDone"};
};

}  // namespace koru::model

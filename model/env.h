// ENV, the batches (envíos) into which novelties are recorded or generated.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// AUTOMATICO ("S" = a batch generated automatically) follows the code and the
// description. Chosen here: AUTOMATICO CSTRING(2); POLITICA, the batch's
// generation policy, a general-table code of up to 8 characters, CSTRING(9).
// ENVLLAVE (the batch code) is primary.
struct ENV : Record {
  explicit ENV(std::string_view prefix = "ENV") : Record("ENV", prefix) {}

  CStringField ENVIO{this, "ENVIO", 3};
  CStringField DESCRIPCION{this, "DESCRIPCION", 31};
  CStringField AUTOMATICO{this, "AUTOMATICO", 2};
  CStringField POLITICA{this, "POLITICA", 9};

  Key ENVLLAVE{this, "ENVLLAVE", {&ENVIO}, Key::kPrimary};
};

}  // namespace koru::model

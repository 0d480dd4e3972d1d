// VSY, the suite's system variables: one row, read whole and kept in the
// buffer for the services that need it.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Chosen here: ENVIO_PROPINA, the tips batch, CSTRING(3) like every batch
// code; ORIGEN_BAS_PEN and MODO_VAC, one-character settings, CSTRING(2).
// The row has no natural key: CNSVSY, assigned by the database, is the
// primary key (VSYCNS).
struct VSY : Record {
  explicit VSY(std::string_view prefix = "VSY") : Record("VSY", prefix) {}

  CStringField ENVIO_PROPINA{this, "ENVIO_PROPINA", 3};
  CStringField ORIGEN_BAS_PEN{this, "ORIGEN_BAS_PEN", 2};
  CStringField MODO_VAC{this, "MODO_VAC", 2};
  LongField CNSVSY{this, "CNSVSY"};

  Key VSYCNS{this, "VSYCNS", {&CNSVSY}, Key::kAutoNumber};
};

}  // namespace koru::model

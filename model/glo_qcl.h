// QCL, the row buffer of GLO:QCL, the shared queue of classification
// criteria and cost dimensions that the liquidation services fill for an
// entity. Rows are read by position or, sorted, by CLASIFICA.
#pragma once

#include "platform/runtime/field.h"

namespace koru::model {

// CNS above zero chooses the criterion. HASTA is the second value, shown as
// "Hasta"; ORDEN and ORDEN_NOMBRE are the sort priority and name set when a
// criterion is accepted; IND_CIA non-zero keeps the kind's values per company
// (DTX); IND_BUSCA non-zero marks the dimension as configured for the entity
// and shows the criterion's lookup button; NOMBRE is the criterion's name.
struct QCL : FieldGroup {
  QCL() : FieldGroup("QCL") {}

  LongField CNS{this, "CNS"};
  CStringField CLASIFICA{this, "CLASIFICA", 61};
  CStringField DESDE{this, "DESDE", 21};
  CStringField HASTA{this, "HASTA", 21};
  CStringField CAMPO{this, "CAMPO", 41};
  LongField ORDEN{this, "ORDEN"};
  StringField ORDEN_NOMBRE{this, "ORDEN_NOMBRE", 20};
  ByteField IND_CIA{this, "IND_CIA"};
  ByteField IND_BUSCA{this, "IND_BUSCA"};
  CStringField NOMBRE{this, "NOMBRE", 41};
};

}  // namespace koru::model

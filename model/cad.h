// CAD, the concept groupings: one row per grouping and member concept, with
// the concept's share of the grouping in percent.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// CADLLAVE (grouping, concept) is primary. Chosen here: CADLLAVE1 on concept,
// then grouping, the list order in which a typed concept code is located.
struct CAD : Record {
  explicit CAD(std::string_view prefix = "CAD") : Record("CAD", prefix) {}

  CStringField AGRUPACION{this, "AGRUPACION", 5};
  CStringField CONCEPTO{this, "CONCEPTO", 5};
  RealField PORCENT{this, "PORCENT"};

  Key CADLLAVE{this, "CADLLAVE", {&AGRUPACION, &CONCEPTO}, Key::kPrimary};
  Key CADLLAVE1{this, "CADLLAVE1", {&CONCEPTO, &AGRUPACION}};
};

}  // namespace koru::model

// OGR, the employees' groupings: the value an employee has in one grouping.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Field names and widths are chosen; OGRLLAVE (employee, grouping) is the
// primary key, one value per employee and grouping.
struct OGR : Record {
  explicit OGR(std::string_view prefix = "OGR") : Record("OGR", prefix) {}

  CStringField EMPLEADO{this, "EMPLEADO", 21};
  CStringField AGRUPACION{this, "AGRUPACION", 21};
  CStringField DATO{this, "DATO", 21};

  Key OGRLLAVE{this, "OGRLLAVE", {&EMPLEADO, &AGRUPACION}, Key::kPrimary};
};

}  // namespace koru::model

// DPT, the departments: one row per department code.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Code and description widths are chosen; the code takes the name of the
// novelty's department.
struct DPT : Record {
  explicit DPT(std::string_view prefix = "DPT") : Record("DPT", prefix) {}

  CStringField DPTO{this, "DPTO", 21};
  CStringField DESCRIPCION{this, "DESCRIPCION", 51};

  Key DPTLLAVE{this, "DPTLLAVE", {&DPTO}, Key::kPrimary};
};

}  // namespace koru::model

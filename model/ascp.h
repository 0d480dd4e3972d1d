// ASCP, the concepts of the associations: one row per association and concept.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Nothing beyond the two codes is kept.
struct ASCP : Record {
  explicit ASCP(std::string_view prefix = "ASCP") : Record("ASCP", prefix) {}

  CStringField ASOCIACION{this, "ASOCIACION", 5};
  CStringField CONCEPTO{this, "CONCEPTO", 5};

  Key ASCPLLAVE{this, "ASCPLLAVE", {&ASOCIACION, &CONCEPTO}, Key::kPrimary};
  // The associations of one concept.
  Key ASCPLLAVE1{this, "ASCPLLAVE1", {&CONCEPTO, &ASOCIACION}};
};

}  // namespace koru::model

// TRC, the company structure relation: the structure kinds in use in each
// company.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Chosen here: COMPANIA and INDICE for the company and the kind. TRCLLAVE
// (company, kind) is primary.
struct TRC : Record {
  explicit TRC(std::string_view prefix = "TRC") : Record("TRC", prefix) {}

  CStringField COMPANIA{this, "COMPANIA", 21};
  CStringField INDICE{this, "INDICE", 21};

  Key TRCLLAVE{this, "TRCLLAVE", {&COMPANIA, &INDICE}, Key::kPrimary};
};

}  // namespace koru::model

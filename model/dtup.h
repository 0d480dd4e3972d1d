// DTUP, the parent and child structure values: which values of a child kind
// are allowed under a value of a parent kind, per company.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// INDICEHIJO is the column that child-value filters name. Chosen here:
// INDICEPAPA, CODIGOPAPA, CODIGOHIJO and COMPANIA for the parent kind, the
// parent value, the child value and the company. DTUPLLAVE (company, parent
// kind, parent value, child kind, child value) is primary.
struct DTUP : Record {
  explicit DTUP(std::string_view prefix = "DTUP") : Record("DTUP", prefix) {}

  CStringField INDICEPAPA{this, "INDICEPAPA", 21};
  CStringField CODIGOPAPA{this, "CODIGOPAPA", 21};
  CStringField INDICEHIJO{this, "INDICEHIJO", 21};
  CStringField CODIGOHIJO{this, "CODIGOHIJO", 21};
  CStringField COMPANIA{this, "COMPANIA", 21};

  Key DTUPLLAVE{
      this, "DTUPLLAVE", {&COMPANIA, &INDICEPAPA, &CODIGOPAPA, &INDICEHIJO, &CODIGOHIJO}, Key::kPrimary};
};

}  // namespace koru::model

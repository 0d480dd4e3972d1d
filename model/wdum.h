// WDUM, the work table that receives the answers of pass-through statements
// by column position: a COUNT(*) in its first column, or an employee's code,
// surname and name in its first three.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Chosen here: three text columns CAMPO1 to CAMPO3, CSTRING(256) each, wide
// enough for a surname or a name; a count arrives as text in CAMPO1 and is
// read back as a number. CNSWDUM, assigned by the database, is the primary
// key (WDUMCNS); the table keeps no rows of its own.
struct WDUM : Record {
  explicit WDUM(std::string_view prefix = "WDUM") : Record("WDUM", prefix) {}

  CStringField CAMPO1{this, "CAMPO1", 256};
  CStringField CAMPO2{this, "CAMPO2", 256};
  CStringField CAMPO3{this, "CAMPO3", 256};
  LongField CNSWDUM{this, "CNSWDUM"};

  Key WDUMCNS{this, "WDUMCNS", {&CNSWDUM}, Key::kAutoNumber};
};

}  // namespace koru::model

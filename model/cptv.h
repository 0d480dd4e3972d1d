// CPTV, the concepts by agreement: the concepts an agreement (convenio)
// records, each with its own code within the agreement.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Chosen: the code within the agreement is CPTCONVENIO, the name of the
// novelty field it fills.
struct CPTV : Record {
  explicit CPTV(std::string_view prefix = "CPTV") : Record("CPTV", prefix) {}

  CStringField CONCEPTO{this, "CONCEPTO", 5};
  CStringField CONVENIO{this, "CONVENIO", 21};
  CStringField CPTCONVENIO{this, "CPTCONVENIO", 31};

  Key CPTVLLAVE{this, "CPTVLLAVE", {&CONCEPTO, &CONVENIO}, Key::kPrimary};
};

}  // namespace koru::model

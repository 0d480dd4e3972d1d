// TMT, the transfer motives.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Chosen here: COD_MOTIVO for the code, as the transfer names it; MOTIVO, the
// description, CSTRING(121) (shown 120 wide). TMTLLAVE (the code) is primary.
struct TMT : Record {
  explicit TMT(std::string_view prefix = "TMT") : Record("TMT", prefix) {}

  CStringField COD_MOTIVO{this, "COD_MOTIVO", 3};
  CStringField MOTIVO{this, "MOTIVO", 121};

  Key TMTLLAVE{this, "TMTLLAVE", {&COD_MOTIVO}, Key::kPrimary};
};

}  // namespace koru::model

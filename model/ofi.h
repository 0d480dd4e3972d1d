// OFI, the trades: one row per trade code, with the points the tip distribution
// gives to it.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// The description and the width of PUNTOS are chosen; PUNTOS is text that holds
// the trade's points as a number.
struct OFI : Record {
  explicit OFI(std::string_view prefix = "OFI") : Record("OFI", prefix) {}

  CStringField OFICIO{this, "OFICIO", 21};
  CStringField DESCRIPCION{this, "DESCRIPCION", 51};
  CStringField PUNTOS{this, "PUNTOS", 21};

  Key OFILLAVE{this, "OFILLAVE", {&OFICIO}, Key::kPrimary};
};

}  // namespace koru::model

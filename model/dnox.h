// DNOX, the distribution lines: the points of one area in one distribution.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// The widths of AREA and PUNTOS (text holding a number) are chosen; CNSDNOX is an
// auto-numbered primary key (DNOXCNS) and DNOXLLAVE is not unique.
struct DNOX : Record {
  explicit DNOX(std::string_view prefix = "DNOX") : Record("DNOX", prefix) {}

  CStringField CNSDNOM{this, "CNSDNOM", 21};
  CStringField AREA{this, "AREA", 21};
  CStringField PUNTOS{this, "PUNTOS", 21};
  LongField CNSDNOX{this, "CNSDNOX"};

  Key DNOXCNS{this, "DNOXCNS", {&CNSDNOX}, Key::kAutoNumber};
  Key DNOXLLAVE{this, "DNOXLLAVE", {&CNSDNOM, &AREA}};
};

}  // namespace koru::model

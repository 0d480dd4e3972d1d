// ZDE, the access rights: per application and procedure key, for a user or
// for a security group, the four flags insert, change, delete, view only. A
// row's presence grants the right to run the procedure.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// SUJETO is a user or a group code; a user's own row wins over the group's.
// PROCESO is the procedure key with its exact letter case. The three key
// columns are the primary key.
struct ZDE : Record {
  explicit ZDE(std::string_view prefix = "ZDE") : Record("ZDE", prefix) {}
  CStringField APLICACION{this, "APLICACION", 13};
  CStringField SUJETO{this, "SUJETO", 31};
  CStringField PROCESO{this, "PROCESO", 26};
  ByteField A_ADI{this, "A_ADI"};
  ByteField A_MOD{this, "A_MOD"};
  ByteField A_BOR{this, "A_BOR"};
  ByteField A_VERONLY{this, "A_VERONLY"};
  Key ZDELLAVE{this, "ZDELLAVE", {&APLICACION, &SUJETO, &PROCESO}, Key::kPrimary};
};

}  // namespace koru::model

// ZUS, the suite's users: login, name, security group and company. The
// password is kept only as a salted slow hash.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// The user is the primary key. GRUPO holds the four-character security group
// (CSTRING(5)); CLAVE a salted password hash in text form (CSTRING(256)).
struct ZUS : Record {
  explicit ZUS(std::string_view prefix = "ZUS") : Record("ZUS", prefix) {}
  CStringField USUARIO{this, "USUARIO", 31};
  CStringField NOMBRE{this, "NOMBRE", 61};
  CStringField GRUPO{this, "GRUPO", 5};
  CStringField COMPANIA{this, "COMPANIA", 21};
  CStringField CLAVE{this, "CLAVE", 256};
  ByteField ACTIVO{this, "ACTIVO"};
  Key ZUSLLAVE{this, "ZUSLLAVE", {&USUARIO}, Key::kPrimary};
};

}  // namespace koru::model

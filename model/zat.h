// ZAT, the API tokens of the suite's users: a token is kept only as its
// SHA-256 hash, with the user it signs in as.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// HASH (hex of the token's SHA-256) is the primary key; USUARIO the user.
struct ZAT : Record {
  explicit ZAT(std::string_view prefix = "ZAT") : Record("ZAT", prefix) {}
  CStringField HASH{this, "HASH", 65};
  CStringField USUARIO{this, "USUARIO", 31};
  Key ZATLLAVE{this, "ZATLLAVE", {&HASH}, Key::kPrimary};
};

}  // namespace koru::model

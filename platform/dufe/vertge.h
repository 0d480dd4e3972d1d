// VERTGE, the general-table check: whether the general table of a key
// ("Tge:labor", "Tge:Suerte", "Tge:Equipo") is defined.
#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/error_status.h"
#include "platform/sql/connection.h"

namespace koru {

// A key names its general table after "Tge:": the table is defined when PLT
// holds a table of that code (matched without regard to case and trailing
// blanks). Answers the table's code as PLT holds it, the code that its
// values carry in WAD; blank when the key names no defined table or PLT
// cannot be read (`status` then says why).
std::string VERTGE(Connection& conn, std::string_view key, ErrorStatus& status);

}  // namespace koru

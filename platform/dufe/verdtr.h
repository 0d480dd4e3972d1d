// VERDTR, the structure-kind check: whether a kind ("Ccosto", "Area" ...) is
// one of the structure kinds of DTR, whose values can be looked up.
#pragma once

#include <string>
#include <string_view>

#include "model/dtr.h"
#include "platform/runtime/error_status.h"
#include "platform/sql/connection.h"

namespace koru {

// The kind's code as DTR holds it, with the kind's row (and its per-company
// flag) left in `dtr`; blank, with `dtr` untouched, for a blank or unknown
// kind or an unreadable table (`status` then says why). The kind is matched
// without regard to case and trailing blanks, an exact spelling first.
std::string VERDTR(Connection& conn, std::string_view kind, model::DTR& dtr, ErrorStatus& status);

}  // namespace koru

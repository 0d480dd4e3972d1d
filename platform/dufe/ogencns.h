// The numbering service: the next consecutive number of a module key, taken
// in the database so that numbers are distinct across threads, sessions and
// processes on both engines.
#pragma once

#include <string_view>

#include "model/cns.h"
#include "platform/runtime/error_status.h"
#include "platform/sql/connection.h"

namespace koru {

// Advances the module's consecutive by one and leaves its row in `cns`
// (MODULO and the new CONSECUTIVO). A module without a row starts at 1.
// False, with `status` set, when the database refused.
bool OGENCNS(Connection& conn, std::string_view module_key, model::CNS& cns, ErrorStatus& status);

}  // namespace koru

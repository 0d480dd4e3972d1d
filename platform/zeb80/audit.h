// The shared library's audit trail: whether a table is audited, and the
// entries with the row images before and after a change.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/error_status.h"
#include "platform/sql/connection.h"

namespace koru {

// LEERSFL: the table's audit setting; blank when the table is not audited.
std::string LEERSFL(Connection& conn, std::string_view table, ErrorStatus& status);

// MAKELOG: writes one audit entry (image of up to 1500 bytes).
bool MAKELOG(Connection& conn, std::string_view setting, std::string_view table, std::string_view image,
             uint8_t action, std::string_view user, int32_t date, int32_t time, ErrorStatus& status);

}  // namespace koru

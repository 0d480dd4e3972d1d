// O_TABIMP, the vacation-return tables (TRV): whether an advance is paid to
// an employee back from a given number of vacation days.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/runtime/error_status.h"
#include "platform/sql/connection.h"

namespace koru {

// TRV:PAGA of the row of table `table` whose range DIAS_DESDE..DIAS_HASTA
// holds `days` (the lowest such range when several do); 0 (not paid) for a
// blank table, days that are no finite number, days outside every range, or
// a table that cannot be read (`status` set).
uint8_t O_TABIMP(Connection& conn, std::string_view table, double days, ErrorStatus& status);

}  // namespace koru

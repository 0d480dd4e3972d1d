// Reads of the liquidation services' own tables: one prepared statement with
// bound values, its rows handed to the caller one by one.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/runtime/error_status.h"
#include "platform/runtime/value.h"
#include "platform/sql/connection.h"

namespace koru {

// Runs `sql` with `values` bound to its placeholders 1..n and calls `row` for
// each result row. False, with `status` set to the driver's error, when the
// database refused.
bool ForEachRow(Connection& conn, std::string_view sql, const std::vector<Value>& values,
                const std::function<void(const Statement&)>& row, ErrorStatus& status);

}  // namespace koru

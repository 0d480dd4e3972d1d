// Reads of the liquidation services' own tables: one prepared statement with
// bound values, its rows handed to the caller one by one.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/data/record.h"
#include "platform/runtime/error_status.h"
#include "platform/runtime/value.h"
#include "platform/sql/connection.h"

namespace koru {

// Runs `sql` with `values` bound to its placeholders 1..n and calls `row` for
// each result row. False, with `status` set to the driver's error, when the
// database refused.
bool ForEachRow(Connection& conn, std::string_view sql, const std::vector<Value>& values,
                const std::function<void(const Statement&)>& row, ErrorStatus& status);

// The number in the first column of the first row of `sql` (a SUM): 0 when
// the statement answers no row or NULL, is refused (`status` set), or the
// number is not finite, so no NaN or infinity reaches a caller.
double ReadSum(Connection& conn, std::string_view sql, const std::vector<Value>& values, ErrorStatus& status);

// Reads the row's columns, in order, into the fields of `record` from its
// first field on (a statement that selects ColumnList(record)).
void ReadRow(const Statement& row, Record& record);

}  // namespace koru

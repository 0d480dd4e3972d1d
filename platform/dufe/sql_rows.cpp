/*
 * Runs prepared statements with bound values and hands their rows to a callback. ReadSum is built
 * on ForEachRow, and ReadRow spreads a row that such a callback receives over the fields of a
 * record.
 */
#include "platform/dufe/sql_rows.h"

#include <cmath>

#include "platform/data/column_codec.h"

namespace koru {

bool ForEachRow(Connection& conn, std::string_view sql, const std::vector<Value>& values,
                const std::function<void(const Statement&)>& row, ErrorStatus& status) {
  CachedStatement stmt = conn.PrepareCached(sql);
  if (!stmt) {
    status.Set(kFileSystemError, conn.error().code, conn.error().message);
    return false;
  }
  // Placeholders count from 1 and the vector from 0, so values[0] goes to placeholder 1.
  for (size_t i = 0; i < values.size(); ++i) stmt->Bind(static_cast<int>(i + 1), values[i]);
  for (;;) {
    switch (stmt->Next()) {
      case Statement::Step::kRow:
        row(*stmt);
        break;
      case Statement::Step::kDone:
        status.Clear();
        return true;
      case Statement::Step::kError:
        // The error is copied out of the statement before Discard gives the statement up.
        status.Set(kFileSystemError, stmt->error().code, stmt->error().message);
        stmt.Discard();
        return false;
    }
  }
}

double ReadSum(Connection& conn, std::string_view sql, const std::vector<Value>& values,
               ErrorStatus& status) {
  double sum = 0;
  bool first = true;
  ForEachRow(
      conn, sql, values,
      [&](const Statement& row) {
        // Later rows are still walked but ignored; a NULL in the first row leaves the sum at 0.
        if (first && !IsNull(row.Column(0))) sum = ValueToNumber(row.Column(0));
        first = false;
      },
      status);
  return std::isfinite(sum) ? sum : 0.0;
}

void ReadRow(const Statement& row, Record& record) {
  const auto& fields = record.fields();
  int columns = row.ColumnCount();
  // The shorter of the two lists ends the loop, so surplus fields keep the values they had.
  for (int i = 0; i < columns && i < static_cast<int>(fields.size()); ++i)
    FromColumnValue(*fields[static_cast<size_t>(i)], row.Column(i));
}

}  // namespace koru

#include "platform/dufe/sql_rows.h"

namespace koru {

bool ForEachRow(Connection& conn, std::string_view sql, const std::vector<Value>& values,
                const std::function<void(const Statement&)>& row, ErrorStatus& status) {
  CachedStatement stmt = conn.PrepareCached(sql);
  if (!stmt) {
    status.Set(kFileSystemError, conn.error().code, conn.error().message);
    return false;
  }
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
        status.Set(kFileSystemError, stmt->error().code, stmt->error().message);
        stmt.Discard();
        return false;
    }
  }
}

}  // namespace koru

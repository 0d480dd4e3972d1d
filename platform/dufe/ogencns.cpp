#include "platform/dufe/ogencns.h"

#include "platform/runtime/strings.h"

namespace koru {
namespace {

// One statement does the increment, so two writers can never read the same
// number: the row lock (PostgreSQL) or the write lock (SQLite) orders them.
bool Advance(Connection& conn, const std::string& key, model::CNS& cns, ErrorStatus& status, bool* found) {
  auto stmt =
      conn.Prepare("UPDATE CNS SET CONSECUTIVO = CONSECUTIVO + 1 WHERE MODULO = " + conn.Placeholder(1) +
                   " RETURNING MODULO, CONSECUTIVO");
  if (!stmt) {
    status.Set(kFileSystemError, conn.error().code, conn.error().message);
    return false;
  }
  stmt->Bind(1, Value{key});
  Statement::Step step = stmt->Next();
  if (step == Statement::Step::kError) {
    status.Set(kFileSystemError, stmt->error().code, stmt->error().message);
    return false;
  }
  *found = step == Statement::Step::kRow;
  if (*found) {
    cns.MODULO.FromValue(stmt->Column(0));
    cns.CONSECUTIVO.FromValue(stmt->Column(1));
    while (stmt->Next() == Statement::Step::kRow) {
    }
  }
  return true;
}

}  // namespace

bool OGENCNS(Connection& conn, std::string_view module_key, model::CNS& cns, ErrorStatus& status) {
  std::string key = Clip(module_key);
  for (int attempt = 0; attempt < 3; ++attempt) {
    bool found = false;
    if (!Advance(conn, key, cns, status, &found)) return false;
    if (found) {
      status.Clear();
      return true;
    }
    auto insert =
        conn.Prepare("INSERT INTO CNS (MODULO, CONSECUTIVO) VALUES (" + conn.Placeholder(1) + ", 1)");
    if (!insert) {
      status.Set(kFileSystemError, conn.error().code, conn.error().message);
      return false;
    }
    insert->Bind(1, Value{key});
    if (insert->Next() != Statement::Step::kError) {
      cns.Clear();
      cns.MODULO = key;
      cns.CONSECUTIVO = 1;
      status.Clear();
      return true;
    }
    // Another writer created the row first: take the next number from it.
    if (!insert->error().duplicate_key) {
      status.Set(kFileSystemError, insert->error().code, insert->error().message);
      return false;
    }
  }
  status.Set(kFileSystemError, "", "the numbering row of " + key + " could not be created");
  return false;
}

}  // namespace koru

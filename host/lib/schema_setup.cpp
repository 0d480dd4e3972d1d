#include "host/lib/schema_setup.h"

#include "model/catalog.h"
#include "platform/data/schema.h"

namespace koru {
namespace {

// Indexes that no table key declares but that a list needs so that its page
// is read in order from an index, not sorted out of the whole table: the
// payroll's employees in code order (the novelty browse's employee list).
constexpr const char* kListIndexes[] = {
    "CREATE INDEX IF NOT EXISTS emp_payroll_code ON EMP (TIPO_NOM, CLASE_NOM, EMPLEADO)",
};

}  // namespace

bool CreateSchema(Connection& conn, std::string* error) {
  if (!conn.Begin()) {
    *error = "cannot start the schema transaction: " + conn.error().message;
    return false;
  }
  for (const auto& record : model::NewTableRecords()) {
    if (!EnsureTable(conn, *record)) {
      *error = "cannot create table " + record->table() + ": " + conn.error().message;
      conn.Rollback();
      return false;
    }
  }
  for (const char* sql : kListIndexes) {
    if (!conn.Execute(sql)) {
      *error = "cannot create an index: " + conn.error().message;
      conn.Rollback();
      return false;
    }
  }
  if (!conn.Commit()) {
    *error = "cannot commit the schema: " + conn.error().message;
    return false;
  }
  return true;
}

}  // namespace koru

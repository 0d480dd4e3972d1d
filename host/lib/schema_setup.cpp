#include "host/lib/schema_setup.h"

#include "model/catalog.h"
#include "platform/data/schema.h"

namespace koru {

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
  if (!conn.Commit()) {
    *error = "cannot commit the schema: " + conn.error().message;
    return false;
  }
  return true;
}

}  // namespace koru

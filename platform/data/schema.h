// The SQL schema of a record declaration: its table, with the columns in
// record order, and an index per key (unique only where the key is).
#pragma once

#include <string>
#include <vector>

#include "platform/data/record.h"
#include "platform/sql/connection.h"

namespace koru {

std::string CreateTableSql(const Record& record, Engine engine);
std::vector<std::string> CreateIndexSql(const Record& record, Engine engine);
// Creates what is missing of the table and its indexes; an existing table is
// left as it is. False with the connection's error when a statement failed.
bool EnsureTable(Connection& conn, const Record& record);

}  // namespace koru

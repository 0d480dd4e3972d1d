// The SQLite driver: one file, WAL journal, a busy timeout so that writers
// from several threads and processes wait for each other instead of failing.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/sql/connection.h"

namespace koru {

std::unique_ptr<Connection> ConnectSqlite(std::string_view path, std::string* error);

}  // namespace koru

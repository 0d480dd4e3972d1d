#include "platform/sql/connection.h"

#include "platform/sql/postgres_connection.h"
#include "platform/sql/sqlite_connection.h"

namespace koru {

std::string Connection::Placeholder(int index) const {
  return (engine() == Engine::kPostgres ? "$" : "?") + std::to_string(index);
}

bool IsPostgresLocation(std::string_view location) {
  return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::unique_ptr<Connection> Connect(std::string_view location, std::string* error) {
  if (IsPostgresLocation(location)) return ConnectPostgres(location, error);
  if (location.starts_with("sqlite:")) location.remove_prefix(7);
  if (location.empty() || location.find("://") != std::string_view::npos) {
    *error = "database location not understood: '" + std::string(location) +
             "' (use a file path, sqlite:PATH or postgresql://...)";
    return nullptr;
  }
  return ConnectSqlite(location, error);
}

}  // namespace koru

/*
 * Opens the engine a location string names, and lends prepared statements: PrepareCached takes one
 * from the cache or prepares it, and the lease gives it back under the same SQL text.
 */
#include "platform/sql/connection.h"

#include "platform/sql/postgres_connection.h"
#include "platform/sql/sqlite_connection.h"

namespace koru {

CachedStatement& CachedStatement::operator=(CachedStatement&& other) noexcept {
  if (this != &other) {
    // The statement held so far goes back first, while owner_ and sql_ still name its own cache
    // and key.
    GiveBack();
    owner_ = std::exchange(other.owner_, nullptr);
    sql_ = std::move(other.sql_);
    statement_ = std::move(other.statement_);
    kept_ = other.kept_;
  }
  return *this;
}

void CachedStatement::GiveBack() {
  // After Discard or a move statement_ is null, so nothing goes back.
  if (owner_ && statement_) owner_->cache_.Give(sql_, std::move(statement_));
  statement_.reset();
}

CachedStatement Connection::PrepareCached(std::string_view sql) {
  std::string text(sql);
  std::unique_ptr<Statement> statement = cache_.Take(text);
  bool kept = statement != nullptr;
  if (!kept) {
    statement = Prepare(text);
    if (!statement) return CachedStatement();
  }
  return CachedStatement(this, std::move(text), std::move(statement), kept);
}

std::string Connection::Placeholder(int index) const {
  return (engine() == Engine::kPostgres ? "$" : "?") + std::to_string(index);
}

bool IsPostgresLocation(std::string_view location) {
  return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::unique_ptr<Connection> Connect(std::string_view location, std::string* error) {
  if (IsPostgresLocation(location)) return ConnectPostgres(location, error);
  // "sqlite:a.db" becomes "a.db"; a bare "sqlite:" becomes empty and is refused below.
  if (location.starts_with("sqlite:")) location.remove_prefix(7);
  if (location.empty() || location.find("://") != std::string_view::npos) {
    *error = "database location not understood: '" + std::string(location) +
             "' (use a file path, sqlite:PATH or postgresql://...)";
    return nullptr;
  }
  return ConnectSqlite(location, error);
}

}  // namespace koru

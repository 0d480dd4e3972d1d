// A connection to the shared SQL database and its prepared statements. One
// connection serves one thread; both engines speak through this interface.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/runtime/value.h"

namespace koru {

enum class Engine { kSqlite, kPostgres };

// What went wrong in the driver: a message and, where the engine gives one,
// its own code (SQLSTATE for PostgreSQL, the extended result code for SQLite).
struct SqlError {
  std::string message;
  std::string code;
  bool duplicate_key = false;
  bool ok() const { return message.empty(); }
};

class Statement {
 public:
  enum class Step { kRow, kDone, kError };
  virtual ~Statement() = default;
  // Binds parameter `index` (1-based) for the next execution.
  virtual void Bind(int index, const Value& value) = 0;
  // Executes on the first call after Reset, then moves to the next row.
  virtual Step Next() = 0;
  virtual int ColumnCount() const = 0;
  virtual std::string ColumnName(int column) const = 0;
  // The current row's column (0-based); NULL is the empty Value.
  virtual Value Column(int column) const = 0;
  // Ready to execute again; bindings are kept.
  virtual void Reset() = 0;
  // Rows changed by the last INSERT, UPDATE or DELETE.
  virtual int64_t AffectedRows() const = 0;
  virtual const SqlError& error() const = 0;
};

class Connection {
 public:
  virtual ~Connection() = default;
  virtual Engine engine() const = 0;
  // Runs statements that return no rows the caller needs.
  virtual bool Execute(std::string_view sql) = 0;
  // Placeholders are written as the engine wants them (see Placeholder()).
  virtual std::unique_ptr<Statement> Prepare(std::string_view sql) = 0;
  // A query without parameters whose rows are read one by one and may be
  // many: the client holds only a few hundred at a time (PostgreSQL reads
  // them through a server-side cursor; SQLite steps them anyway).
  virtual std::unique_ptr<Statement> PrepareRead(std::string_view sql) { return Prepare(sql); }
  virtual bool Begin() = 0;
  virtual bool Commit() = 0;
  virtual bool Rollback() = 0;
  virtual bool in_transaction() const = 0;
  virtual const SqlError& error() const = 0;

  // The text of parameter `index` (1-based): "?1" or "$1".
  std::string Placeholder(int index) const;
  // The concatenation operator of the engine's SQL.
  std::string_view ConcatOperator() const { return "||"; }
};

// Opens a connection for a database location: "postgresql://..." (or
// "postgres://...") for PostgreSQL, "sqlite:PATH" or a plain file path for
// SQLite. On failure returns nullptr and sets *error to one clear line.
std::unique_ptr<Connection> Connect(std::string_view location, std::string* error);

// Whether the location names PostgreSQL.
bool IsPostgresLocation(std::string_view location);

}  // namespace koru

// A connection to the shared SQL database and its prepared statements. One
// connection serves one thread; both engines speak through this interface.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/runtime/value.h"
#include "platform/sql/statement_cache.h"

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

// The refusal of a number that is not finite: no column stores NaN or infinity.
inline constexpr std::string_view kNotFiniteText = "a number that is not finite cannot be stored";

class Statement {
 public:
  enum class Step { kRow, kDone, kError };
  virtual ~Statement() = default;
  // Binds parameter `index` (1-based) for the next execution. NaN and
  // infinity are refused: the next execution fails with kNotFiniteText.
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

class Connection;

// A statement lent by its connection's cache to one user. Given back, reset,
// when the lease ends; Discard() finalizes it instead (a statement that failed
// and may be stale). The connection must outlive the lease.
class CachedStatement {
 public:
  CachedStatement() = default;
  CachedStatement(Connection* owner, std::string sql, std::unique_ptr<Statement> statement, bool kept = false)
      : owner_(owner), sql_(std::move(sql)), statement_(std::move(statement)), kept_(kept) {}
  CachedStatement(CachedStatement&& other) noexcept { *this = std::move(other); }
  CachedStatement& operator=(CachedStatement&& other) noexcept;
  ~CachedStatement() { GiveBack(); }

  Statement* get() const { return statement_.get(); }
  Statement* operator->() const { return statement_.get(); }
  Statement& operator*() const { return *statement_; }
  explicit operator bool() const { return statement_ != nullptr; }
  const std::string& sql() const { return sql_; }
  // Whether it came out of the cache rather than being prepared for this lease.
  bool kept() const { return kept_; }
  void GiveBack();
  void Discard() { statement_.reset(); }

 private:
  Connection* owner_ = nullptr;
  std::string sql_;
  std::unique_ptr<Statement> statement_;
  bool kept_ = false;
};

class Connection {
 public:
  // Engines finalize their statements (ReleaseStatements) before they close.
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

  // The prepared statement of this text from the connection's cache, or a
  // new one; empty, with error() set, when the engine refuses the text.
  CachedStatement PrepareCached(std::string_view sql);
  const StatementCache& statement_cache() const { return cache_; }
  // Tables found to exist on this connection, so that opening one again does
  // not ask the database. Forgotten all at once after any driver error.
  bool TableKnown(const std::string& table) const { return known_tables_.contains(table); }
  void RememberTable(const std::string& table) { known_tables_.insert(table); }
  void ForgetTables() { known_tables_.clear(); }

  // The text of parameter `index` (1-based): "?1" or "$1".
  std::string Placeholder(int index) const;
  // The concatenation operator of the engine's SQL.
  std::string_view ConcatOperator() const { return "||"; }

 protected:
  // Finalizes the cached statements while the engine's handle is still open.
  void ReleaseStatements() { cache_.Clear(); }

 private:
  friend class CachedStatement;
  StatementCache cache_;
  std::set<std::string> known_tables_;
};

// Opens a connection for a database location: "postgresql://..." (or
// "postgres://...") for PostgreSQL, "sqlite:PATH" or a plain file path for
// SQLite. On failure returns nullptr and sets *error to one clear line.
std::unique_ptr<Connection> Connect(std::string_view location, std::string* error);

// Whether the location names PostgreSQL.
bool IsPostgresLocation(std::string_view location);

}  // namespace koru

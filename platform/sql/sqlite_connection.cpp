#include "platform/sql/sqlite_connection.h"

#include <sqlite3.h>

#include <cmath>

namespace koru {
namespace {

constexpr int kBusyTimeoutMs = 30000;

SqlError ErrorOf(sqlite3* db, int rc) {
  SqlError e;
  e.message = sqlite3_errmsg(db);
  if (e.message.empty() || e.message == "not an error") e.message = sqlite3_errstr(rc);
  int ext = sqlite3_extended_errcode(db);
  e.code = std::to_string(ext);
  // The extended code tells the kinds of constraint apart: UNIQUE is 2067 and PRIMARY KEY 1555,
  // while a NOT NULL violation, 1299, shares their primary code 19 and is no duplicate.
  e.duplicate_key = ext == SQLITE_CONSTRAINT_PRIMARYKEY || ext == SQLITE_CONSTRAINT_UNIQUE;
  return e;
}

class SqliteStatement final : public Statement {
 public:
  SqliteStatement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  ~SqliteStatement() override { sqlite3_finalize(stmt_); }

  void Bind(int index, const Value& value) override {
    // SQLite refuses to bind a statement that has been stepped and not reset. The reset keeps the
    // other parameters' values, so only the changed ones need binding again.
    if (started_) Reset();
    int rc = SQLITE_OK;
    if (auto* i = std::get_if<int64_t>(&value)) {
      rc = sqlite3_bind_int64(stmt_, index, *i);
    } else if (auto* d = std::get_if<double>(&value)) {
      if (!std::isfinite(*d)) {
        error_ = SqlError{std::string(kNotFiniteText), "", false};
        return;
      }
      rc = sqlite3_bind_double(stmt_, index, *d);
    } else if (auto* s = std::get_if<std::string>(&value)) {
      // SQLITE_TRANSIENT makes SQLite copy the text, so the Value may go before the statement
      // runs.
      rc = sqlite3_bind_text(stmt_, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    } else {
      rc = sqlite3_bind_null(stmt_, index);
    }
    // Bind returns nothing, so a failure waits here for Next to report it, and stays until Reset.
    if (rc != SQLITE_OK) error_ = ErrorOf(db_, rc);
  }

  Step Next() override {
    if (!error_.ok()) return Step::kError;
    started_ = true;
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return Step::kRow;
    if (rc == SQLITE_DONE) return Step::kDone;
    error_ = ErrorOf(db_, rc);
    return Step::kError;
  }

  int ColumnCount() const override { return sqlite3_column_count(stmt_); }
  std::string ColumnName(int column) const override { return sqlite3_column_name(stmt_, column); }

  Value Column(int column) const override {
    switch (sqlite3_column_type(stmt_, column)) {
      case SQLITE_INTEGER:
        return Value{static_cast<int64_t>(sqlite3_column_int64(stmt_, column))};
      case SQLITE_FLOAT:
        return Value{sqlite3_column_double(stmt_, column)};
      case SQLITE_NULL:
        return Value{};
      default: {
        // Text and blobs both come this way. The text call goes first, since it may convert the
        // value and so change the byte count.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return Value{std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))};
      }
    }
  }

  void Reset() override {
    sqlite3_reset(stmt_);
    started_ = false;
    error_ = SqlError{};
  }

  // The count belongs to the connection, so it must be read before another statement changes rows.
  int64_t AffectedRows() const override { return sqlite3_changes64(db_); }
  const SqlError& error() const override { return error_; }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_;
  bool started_ = false;
  SqlError error_;
};

class SqliteConnection final : public Connection {
 public:
  explicit SqliteConnection(sqlite3* db) : db_(db) {}
  ~SqliteConnection() override {
    ReleaseStatements();
    sqlite3_close_v2(db_);
  }

  Engine engine() const override { return Engine::kSqlite; }

  bool Execute(std::string_view sql) override {
    std::string text(sql);
    char* message = nullptr;
    int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK) {
      error_ = ErrorOf(db_, rc);
      return false;
    }
    error_ = SqlError{};
    return true;
  }

  std::unique_ptr<Statement> Prepare(std::string_view sql) override {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK || stmt == nullptr) {
      // SQLite reports success with no statement for blank text or a lone comment, so that case
      // needs an error of its own.
      error_ = rc != SQLITE_OK ? ErrorOf(db_, rc) : SqlError{"empty statement", "", false};
      return nullptr;
    }
    error_ = SqlError{};
    return std::make_unique<SqliteStatement>(db_, stmt);
  }

  // IMMEDIATE takes the write lock at once, so two writers queue on the busy
  // timeout instead of deadlocking when a reader upgrades.
  bool Begin() override { return Execute("BEGIN IMMEDIATE"); }
  bool Commit() override { return Execute("COMMIT"); }
  bool Rollback() override { return Execute("ROLLBACK"); }
  bool in_transaction() const override { return sqlite3_get_autocommit(db_) == 0; }
  const SqlError& error() const override { return error_; }

 private:
  sqlite3* db_;
  SqlError error_;
};

}  // namespace

std::unique_ptr<Connection> ConnectSqlite(std::string_view path, std::string* error) {
  sqlite3* db = nullptr;
  std::string file(path);
  int rc = sqlite3_open_v2(file.c_str(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // SQLite usually hands back a handle even on failure; it holds the message and must still be
  // closed.
  if (rc != SQLITE_OK) {
    *error = "cannot open SQLite database '" + file + "': " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  auto conn = std::make_unique<SqliteConnection>(db);
  if (!conn->Execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=OFF")) {
    *error = "cannot open SQLite database '" + file + "': " + conn->error().message;
    return nullptr;
  }
  // Temporary tables (a run's staged rows) live in memory: they are private to
  // the connection and go with it, so they need no journal on disk.
  conn->Execute("PRAGMA temp_store=MEMORY");
  return conn;
}

}  // namespace koru

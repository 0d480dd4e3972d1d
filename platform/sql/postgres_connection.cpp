/*
 * Runs SQL on PostgreSQL through libpq, with statements and cursors borrowing the PGconn that
 * their connection owns. A prepared statement receives its whole result on the first Next and then
 * walks it with row_, while a cursor refills result_ block by block. Both still send commands from
 * their destructors, so they must be gone before the connection closes the handle. Values travel
 * as text in both directions, and failures end up in the error_ of the object that ran the
 * command.
 */
#include "platform/sql/postgres_connection.h"

#include <libpq-fe.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace koru {
namespace {

// Type OIDs of the columns read back as numbers rather than text.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701;

// Trailing newlines go first, then everything after the first line: "ERROR: x\nLINE 1: y\n" gives
// "ERROR: x".
std::string FirstLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  size_t nl = text.find('\n');
  return nl == std::string::npos ? text : text.substr(0, nl);
}

SqlError ErrorOf(PGconn* conn, const PGresult* result) {
  SqlError e;
  e.message = FirstLine(result ? PQresultErrorMessage(result) : PQerrorMessage(conn));
  if (e.message.empty()) e.message = FirstLine(PQerrorMessage(conn));
  // The message must not stay empty, because SqlError::ok() takes an empty message for success.
  if (e.message.empty()) e.message = "unknown PostgreSQL error";
  if (result) {
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    if (state) e.code = state;
  }
  // 23505 is the SQLSTATE for unique_violation.
  e.duplicate_key = e.code == "23505";
  return e;
}

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The value of a result's column, numbers as numbers and the rest as text.
Value ColumnValue(const PGresult* result, int row, int column) {
  // row is -1 until the first Next, so a column read too early gives the empty Value instead of
  // reaching libpq.
  if (result == nullptr || row < 0 || PQgetisnull(result, row, column)) return Value{};
  const char* text = PQgetvalue(result, row, column);
  switch (PQftype(result, column)) {
    case kInt2:
    case kInt4:
    case kInt8:
      return Value{static_cast<int64_t>(std::strtoll(text, nullptr, 10))};
    case kFloat4:
    case kFloat8:
      return Value{std::strtod(text, nullptr)};
    case kBool:
      return Value{static_cast<int64_t>(text[0] == 't' ? 1 : 0)};
    default:
      // Types not listed above, numeric among them, stay text and so keep their exact digits.
      return Value{std::string(text, static_cast<size_t>(PQgetlength(result, row, column)))};
  }
}

// Runs one command without parameters; PQexecParams, unlike PQexec, refuses
// a text that holds more than one command.
Result RunOne(PGconn* conn, const std::string& sql) {
  return Result(PQexecParams(conn, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0));
}

// Wraps one statement prepared on the server under name_. While started_ is false the next call to
// Next executes it; afterwards result_ holds the rows and row_ the current one, with -1 standing
// before the first.
class PostgresStatement final : public Statement {
 public:
  PostgresStatement(PGconn* conn, std::string name, std::string sql, int params)
      : conn_(conn), name_(std::move(name)), sql_(std::move(sql)), params_(static_cast<size_t>(params)) {}

  // The server keeps a prepared statement until it is deallocated or the session ends, so dropping
  // only the client object would let them pile up.
  ~PostgresStatement() override {
    result_.reset();
    std::string sql = "DEALLOCATE " + name_;
    PQclear(PQexec(conn_, sql.c_str()));
  }

  void Bind(int index, const Value& value) override {
    // Binding after an execution drops its rows, so the next Next executes again; the other
    // parameters keep their values.
    if (started_) Reset();
    if (index < 1) return;
    if (params_.size() < static_cast<size_t>(index)) params_.resize(static_cast<size_t>(index));
    params_[static_cast<size_t>(index - 1)] = value;
    if (auto* d = std::get_if<double>(&value); d && !std::isfinite(*d))
      error_ = SqlError{std::string(kNotFiniteText), "", false};
  }

  Step Next() override {
    // A value refused by Bind stops here, before anything is sent to the server.
    if (!started_ && !error_.ok()) return Step::kError;
    if (!started_) {
      started_ = true;
      row_ = -1;
      // texts owns the characters that values points into, so it must live through both possible
      // Execute calls. It is sized up front because growing it could move short strings and leave
      // those pointers dangling.
      std::vector<std::string> texts(params_.size());
      std::vector<const char*> values(params_.size());
      for (size_t i = 0; i < params_.size(); ++i) {
        if (IsNull(params_[i])) {
          // A null pointer is how libpq is told of SQL NULL; an empty string would arrive as an
          // empty text.
          values[i] = nullptr;
        } else {
          texts[i] = ValueToText(params_[i]);
          values[i] = texts[i].c_str();
        }
      }
      ExecStatusType status = Execute(values);
      // A kept statement whose table changed its columns is refused once
      // ("cached plan must not change result type"); outside a transaction it
      // is prepared again and run once more.
      if (status == PGRES_FATAL_ERROR && ErrorOf(conn_, result_.get()).code == kPlanChanged &&
          PQtransactionStatus(conn_) == PQTRANS_IDLE && PrepareAgain())
        status = Execute(values);
      if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        error_ = ErrorOf(conn_, result_.get());
        result_.reset();
        return Step::kError;
      }
    }
    // After a failure result_ is null and error_ is set, so further calls repeat kError until
    // Reset. A command without rows has zero tuples and goes straight to kDone.
    if (!result_) return error_.ok() ? Step::kDone : Step::kError;
    if (++row_ < PQntuples(result_.get())) return Step::kRow;
    return Step::kDone;
  }

  int ColumnCount() const override { return result_ ? PQnfields(result_.get()) : 0; }
  std::string ColumnName(int column) const override { return result_ ? PQfname(result_.get(), column) : ""; }

  Value Column(int column) const override { return ColumnValue(result_.get(), row_, column); }

  void Reset() override {
    started_ = false;
    result_.reset();
    row_ = -1;
    error_ = SqlError{};
  }

  int64_t AffectedRows() const override {
    // PQcmdTuples gives an empty string for commands that have no row count, which strtoll reads
    // as 0.
    return result_ ? std::strtoll(PQcmdTuples(result_.get()), nullptr, 10) : 0;
  }
  const SqlError& error() const override { return error_; }

 private:
  // This is the general feature_not_supported code, so other refusals may also cause one retry; if
  // that fails too, its error is reported.
  static constexpr const char* kPlanChanged = "0A000";

  ExecStatusType Execute(const std::vector<const char*>& values) {
    result_.reset(PQexecPrepared(conn_, name_.c_str(), static_cast<int>(values.size()), values.data(),
                                 nullptr, nullptr, 0));
    // libpq returns a null result when it is out of memory or cannot send the command.
    return result_ ? PQresultStatus(result_.get()) : PGRES_FATAL_ERROR;
  }

  bool PrepareAgain() {
    // The old name has to be freed first, since the server refuses to prepare a second statement
    // under a name in use.
    std::string drop = "DEALLOCATE " + name_;
    PQclear(PQexec(conn_, drop.c_str()));
    Result r(PQprepare(conn_, name_.c_str(), sql_.c_str(), 0, nullptr));
    return r && PQresultStatus(r.get()) == PGRES_COMMAND_OK;
  }

  PGconn* conn_;
  std::string name_;
  std::string sql_;
  std::vector<Value> params_;
  Result result_;
  int row_ = -1;
  bool started_ = false;
  SqlError error_;
};

// A long read through a server-side cursor: the query is declared WITH HOLD,
// so it outlives the transaction it was declared in and other statements can
// run on the connection between fetches, and its rows come kFetchRows at a
// time.
class PostgresCursor final : public Statement {
 public:
  static constexpr int kFetchRows = 500;

  PostgresCursor(PGconn* conn, std::string name, std::string sql)
      : conn_(conn), name_(std::move(name)), sql_(std::move(sql)) {}
  ~PostgresCursor() override { Close(); }

  void Bind(int, const Value&) override {}

  Step Next() override {
    if (!started_) {
      started_ = true;
      Result r = RunOne(conn_, "DECLARE " + name_ + " NO SCROLL CURSOR WITH HOLD FOR " + sql_);
      if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
        error_ = ErrorOf(conn_, r.get());
        return Step::kError;
      }
      // Set only once the cursor exists, so that Close sends nothing after a failed DECLARE.
      declared_ = true;
      if (!Fetch()) return Step::kError;
    }
    if (!result_) return error_.ok() ? Step::kDone : Step::kError;
    if (++row_ < PQntuples(result_.get())) return Step::kRow;
    // A short block is the last one: 1200 rows come as 500, 500 and 200, and no fourth fetch is
    // made. With exactly 1000 rows the third fetch comes back empty and the cursor is closed
    // below.
    if (PQntuples(result_.get()) < kFetchRows) {
      Close();
      return Step::kDone;
    }
    if (!Fetch()) return Step::kError;
    // Fetch put row_ back to -1, so this lands on row 0 of the new block.
    if (++row_ < PQntuples(result_.get())) return Step::kRow;
    Close();
    return Step::kDone;
  }

  int ColumnCount() const override { return result_ ? PQnfields(result_.get()) : 0; }
  std::string ColumnName(int column) const override { return result_ ? PQfname(result_.get(), column) : ""; }
  Value Column(int column) const override { return ColumnValue(result_.get(), row_, column); }

  void Reset() override {
    Close();
    started_ = false;
    result_.reset();
    row_ = -1;
    error_ = SqlError{};
  }
  int64_t AffectedRows() const override { return 0; }
  const SqlError& error() const override { return error_; }

 private:
  bool Fetch() {
    result_ = RunOne(conn_, "FETCH " + std::to_string(kFetchRows) + " FROM " + name_);
    row_ = -1;
    if (!result_ || PQresultStatus(result_.get()) != PGRES_TUPLES_OK) {
      // The error is read before Close, whose own command would replace the connection's message.
      error_ = ErrorOf(conn_, result_.get());
      result_.reset();
      Close();
      return false;
    }
    return true;
  }
  // Clearing declared_ first makes repeated calls harmless. result_ is left alone, so column names
  // can still be read after the last row.
  void Close() {
    if (!declared_) return;
    declared_ = false;
    RunOne(conn_, "CLOSE " + name_);
  }

  PGconn* conn_;
  std::string name_;
  std::string sql_;
  Result result_;
  int row_ = -1;
  bool started_ = false;
  bool declared_ = false;
  SqlError error_;
};

class PostgresConnection final : public Connection {
 public:
  explicit PostgresConnection(PGconn* conn) : conn_(conn) {}
  ~PostgresConnection() override {
    // The cached statements send DEALLOCATE as they are destroyed, which needs conn_ still open;
    // the base class would destroy its cache only after PQfinish.
    ReleaseStatements();
    PQfinish(conn_);
  }

  Engine engine() const override { return Engine::kPostgres; }

  bool Execute(std::string_view sql) override {
    std::string text(sql);
    // PQexec, unlike the prepared path, accepts several commands in one text, which the session
    // setup in ConnectPostgres relies on.
    Result r(PQexec(conn_, text.c_str()));
    ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      error_ = ErrorOf(conn_, r.get());
      return false;
    }
    error_ = SqlError{};
    return true;
  }

  std::unique_ptr<Statement> Prepare(std::string_view sql) override {
    // Statements and cursors draw on the same counter, so a name is not reused on this connection,
    // even after a failed prepare.
    std::string name = "koru_" + std::to_string(++statement_count_);
    std::string text(sql);
    Result r(PQprepare(conn_, name.c_str(), text.c_str(), 0, nullptr));
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
      error_ = ErrorOf(conn_, r.get());
      return nullptr;
    }
    // The server's parameter count sizes params_, so a parameter left unbound is sent as NULL. If
    // the description fails, the count is 0 and Bind grows the vector.
    Result described(PQdescribePrepared(conn_, name.c_str()));
    int params = described ? PQnparams(described.get()) : 0;
    error_ = SqlError{};
    return std::make_unique<PostgresStatement>(conn_, std::move(name), std::move(text), params);
  }

  std::unique_ptr<Statement> PrepareRead(std::string_view sql) override {
    // Refused here as Prepare would refuse it: the text must parse as one
    // statement before it becomes a cursor.
    std::unique_ptr<Statement> checked = Prepare(sql);
    if (!checked) return nullptr;
    // The trial statement is deallocated at once. The cursor itself is declared on its first Next,
    // so errors from running the query appear there.
    checked.reset();
    return std::make_unique<PostgresCursor>(conn_, "koru_cursor_" + std::to_string(++statement_count_),
                                            std::string(sql));
  }

  bool Begin() override { return Execute("BEGIN"); }
  bool Commit() override { return Execute("COMMIT"); }
  bool Rollback() override { return Execute("ROLLBACK"); }
  // Anything but idle counts, including a failed transaction that still waits for its ROLLBACK.
  bool in_transaction() const override { return PQtransactionStatus(conn_) != PQTRANS_IDLE; }
  const SqlError& error() const override { return error_; }

 private:
  PGconn* conn_;
  uint64_t statement_count_ = 0;
  SqlError error_;
};

}  // namespace

std::unique_ptr<Connection> ConnectPostgres(std::string_view url, std::string* error) {
  std::string text(url);
  // Validate the URL before connecting so that a malformed one gets its own message.
  char* parse_error = nullptr;
  PQconninfoOption* options = PQconninfoParse(text.c_str(), &parse_error);
  if (!options) {
    *error = "database URL not understood: " + FirstLine(parse_error ? parse_error : "malformed URL");
    // libpq allocated this message, so it is freed here, after its text has been copied into
    // *error.
    PQfreemem(parse_error);
    return nullptr;
  }
  PQconninfoFree(options);
  PGconn* conn = PQconnectdb(text.c_str());
  if (PQstatus(conn) != CONNECTION_OK) {
    *error = "cannot connect to PostgreSQL: " + FirstLine(PQerrorMessage(conn));
    // Even a failed PQconnectdb returns an object to release, and its message must be read before
    // that.
    PQfinish(conn);
    return nullptr;
  }
  // libpq's default processor prints notices to stderr; this one drops them.
  PQsetNoticeProcessor(
      conn, [](void*, const char*) {}, nullptr);
  // From here the object owns conn, so the early return below also closes it.
  auto c = std::make_unique<PostgresConnection>(conn);
  if (!c->Execute("SET standard_conforming_strings = on; SET DateStyle = 'ISO, YMD'; "
                  "SET client_encoding = 'UTF8'; SET client_min_messages = warning")) {
    *error = "cannot prepare the PostgreSQL session: " + c->error().message;
    return nullptr;
  }
  return c;
}

}  // namespace koru

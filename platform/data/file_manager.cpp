/*
 * Builds SQL from the record's field list, runs it through prepared statements and moves values
 * between the buffer and the columns. Open comes first, then fetches and changes, and the last
 * Close gives the statements back. identity_ ties the calls together: a read or insert stores the
 * primary key there, and an update or delete finds its row by it. Pass-through SQL goes another
 * way, from SetSql to repeated Next calls, but fills the same buffer and identity. Failures are
 * left in status_, and the public pairs differ in whether the handler also hears of them.
 */
#include "platform/data/file_manager.h"

#include <cctype>

#include "platform/data/column_codec.h"

namespace koru {

// The order is that of fields(), and DoFetch loads result column i into field i, so the two must
// not diverge.
std::string ColumnList(const Record& record) {
  std::string out;
  for (const Field* f : record.fields()) {
    if (!out.empty()) out += ", ";
    out += f->name();
  }
  return out;
}

// Parameters are numbered one after another: two fields with `first_param` 4 use placeholders 4
// and 5. The caller must bind the values in the same order.
std::string EqualityCondition(const Connection& conn, const std::vector<Field*>& fields, int first_param) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) out += " AND ";
    out += fields[i]->name();
    // In SQL, `= NULL` is never true, so a row whose key date is NULL could not be found with a
    // plain equals sign.
    out += NullableInKey(*fields[i]) ? " IS NOT DISTINCT FROM " : " = ";
    out += conn.Placeholder(first_param + static_cast<int>(i));
  }
  return out;
}

namespace {

// Puts a row and the move of its identity sequence in one unit of work: a
// transaction of its own, or a savepoint inside the caller's. Undone unless
// kept.
class IdentityGuard {
 public:
  // A transaction cannot be started inside another, so an open one gets a savepoint instead. If
  // the start fails, active_ becomes false and the destructor has nothing to undo.
  IdentityGuard(Connection& conn, bool active) : conn_(conn), active_(active) {
    if (!active_) return;
    nested_ = conn_.in_transaction();
    ok_ = conn_.Execute(nested_ ? "SAVEPOINT koru_identity" : "BEGIN");
    active_ = ok_;
  }
  // ROLLBACK TO undoes the work but leaves the savepoint defined, hence the RELEASE after it. The
  // caller's own transaction stays open.
  ~IdentityGuard() {
    if (!active_) return;
    if (nested_)
      conn_.Execute("ROLLBACK TO SAVEPOINT koru_identity; RELEASE SAVEPOINT koru_identity");
    else
      conn_.Rollback();
  }
  IdentityGuard(const IdentityGuard&) = delete;
  IdentityGuard& operator=(const IdentityGuard&) = delete;
  bool ok() const { return ok_; }
  // Clearing active_ first stops the destructor from rolling back what is kept here. An inactive
  // guard simply succeeds.
  bool Keep() {
    if (!active_) return true;
    active_ = false;
    return conn_.Execute(nested_ ? "RELEASE SAVEPOINT koru_identity" : "COMMIT");
  }

 private:
  Connection& conn_;
  bool active_;
  bool nested_ = false;
  bool ok_ = true;
};

}  // namespace

FileManager::FileManager(Connection& conn, Record& buffer, ErrorStatus& status)
    : conn_(conn), buffer_(buffer), status_(status) {}

FileManager::~FileManager() = default;

// Without a handler, or for the Try calls, every failure gives kLevelNotify. A missing row and a
// driver error then differ only in status_.
int FileManager::Report(TableOperation op, bool report) {
  if (report && handler_) return handler_->OnTableError(buffer_.table(), op, status_);
  return kLevelNotify;
}

void FileManager::SetDriverError(const SqlError& e) {
  status_.Set(e.duplicate_key ? kDuplicateKey : kFileSystemError, e.code, e.message);
  // The table may have gone: the next opening asks the database again.
  if (!e.duplicate_key) conn_.ForgetTables();
}

// Statements are looked up by their full SQL text, and Reset readies a used one for new values.
// The pointer belongs to statements_ and is good until the last Close clears that map. On nullptr,
// status_ already holds the error.
Statement* FileManager::Prepared(const std::string& sql) {
  auto it = statements_.find(sql);
  if (it != statements_.end()) {
    it->second->Reset();
    return it->second.get();
  }
  CachedStatement stmt = conn_.PrepareCached(sql);
  if (!stmt) {
    SetDriverError(conn_.error());
    return nullptr;
  }
  return statements_.emplace(sql, std::move(stmt)).first->second.get();
}

// The values are in column form, ready to be bound by DoUpdate and DoDelete without another
// conversion.
std::vector<Value> FileManager::PrimaryKeyValues() const {
  std::vector<Value> out;
  for (const Field* f : buffer_.primary_key().components()) out.push_back(ToColumnValue(*f, true));
  return out;
}

void FileManager::TakeIdentityFromBuffer() { identity_ = PrimaryKeyValues(); }

int FileManager::Open() {
  // The table must exist: a cheap probe gives a clear error when it does not.
  // The connection remembers the tables it found.
  if (open_count_ == 0 && !conn_.TableKnown(buffer_.table())) {
    // The condition is never true, so the probe reads no row and only an error matters.
    Statement* probe = Prepared("SELECT 1 FROM " + buffer_.table() + " WHERE 1 = 0");
    if (!probe || probe->Next() == Statement::Step::kError) {
      if (probe) SetDriverError(probe->error());
      // A handler can let the failure pass by answering kLevelBenign; any other answer, or no
      // handler, gives kLevelFatal.
      return Report(TableOperation::kOpen, true) == kLevelBenign ? kLevelBenign : kLevelFatal;
    }
    probe->Reset();
    conn_.RememberTable(buffer_.table());
  }
  ++open_count_;
  status_.Clear();
  return kLevelBenign;
}

int FileManager::Close() {
  // The count is tested before it is lowered, so a surplus Close cannot take it below zero.
  if (open_count_ > 0 && --open_count_ == 0) {
    statements_.clear();  // back to the connection's cache
    pass_through_.GiveBack();
  }
  return kLevelBenign;
}

// The primary key ends the ORDER BY to settle ties: for a key on A with primary key N the order is
// A, N, so duplicates of A give the row with the lowest N. Fetching by the primary key itself
// repeats its columns, which SQL allows. When no row matches, the buffer is left as it was.
int FileManager::DoFetch(const Key& key, bool report) {
  const auto& comps = key.components();
  std::string order;
  for (const Field* f : comps) order += (order.empty() ? "" : ", ") + f->name();
  for (const Field* f : buffer_.primary_key().components()) order += ", " + f->name();
  Statement* stmt = Prepared("SELECT " + ColumnList(buffer_) + " FROM " + buffer_.table() + " WHERE " +
                             EqualityCondition(conn_, comps, 1) + " ORDER BY " + order + " LIMIT 1");
  if (!stmt) return Report(TableOperation::kFetch, report);
  for (size_t i = 0; i < comps.size(); ++i)
    stmt->Bind(static_cast<int>(i + 1), ToColumnValue(*comps[i], true));
  switch (stmt->Next()) {
    case Statement::Step::kRow:
      for (int i = 0; i < stmt->ColumnCount(); ++i)
        FromColumnValue(*buffer_.fields()[static_cast<size_t>(i)], stmt->Column(i));
      // This must follow the loop above, since the identity is read from the buffer.
      TakeIdentityFromBuffer();
      stmt->Reset();
      status_.Clear();
      return kLevelBenign;
    case Statement::Step::kDone:
      status_.Set(kRecordNotFound);
      return Report(TableOperation::kFetch, report);
    case Statement::Step::kError:
      SetDriverError(stmt->error());
      return Report(TableOperation::kFetch, report);
  }
  return kLevelNotify;
}

int FileManager::Fetch(const Key& key) { return DoFetch(key, true); }
int FileManager::TryFetch(const Key& key) { return DoFetch(key, false); }

int FileManager::DoInsert(bool report) {
  const Key& pk = buffer_.primary_key();
  Field* auto_field = pk.auto_number() ? pk.components()[0] : nullptr;
  // A null or zero auto-number asks the database for a number; any other value is stored as given.
  bool assign_number = auto_field && (auto_field->is_null() || auto_field->Number() == 0);
  std::string cols, params;
  std::vector<const Field*> written;
  for (const Field* f : buffer_.fields()) {
    // Leaving the column out makes the database assign the number, which RETURNING then brings
    // back.
    if (assign_number && f == auto_field) continue;
    // `written` fixes both the placeholder numbers and the later binding order, so a skipped field
    // leaves no gap.
    written.push_back(f);
    cols += (cols.empty() ? "" : ", ") + f->name();
    params += (params.empty() ? "" : ", ") + conn_.Placeholder(static_cast<int>(written.size()));
  }
  std::string sql = "INSERT INTO " + buffer_.table() + " (" + cols + ") VALUES (" + params + ")";
  if (assign_number) sql += " RETURNING " + auto_field->name();
  // A row added with its own number on PostgreSQL moves the identity sequence
  // in the same unit of work, so that the row and the sequence stand or fall
  // together.
  bool own_number = auto_field && !assign_number && conn_.engine() == Engine::kPostgres;
  // Once the guard is active, each return before Keep undoes the row through its destructor.
  IdentityGuard guard(conn_, own_number);
  if (!guard.ok()) {
    SetDriverError(conn_.error());
    return Report(TableOperation::kInsert, report);
  }
  Statement* stmt = Prepared(sql);
  if (!stmt) return Report(TableOperation::kInsert, report);
  for (size_t i = 0; i < written.size(); ++i)
    stmt->Bind(static_cast<int>(i + 1), ToColumnValue(*written[i], buffer_.IsKeyComponent(written[i])));
  Statement::Step step = stmt->Next();
  if (step == Statement::Step::kRow && assign_number) {
    auto_field->FromValue(stmt->Column(0));
    // Stepping on past the returned number lets the statement finish, so an error raised at its
    // end still fails the insert.
    step = stmt->Next();
  }
  if (step == Statement::Step::kError) {
    SetDriverError(stmt->error());
    stmt->Reset();
    return Report(TableOperation::kInsert, report);
  }
  stmt->Reset();
  if (own_number) {
    // The row leaves the identity sequence behind; move it past the highest
    // number so that the next assigned one is free. When it cannot move, the
    // row goes too and the insert fails: a later number would collide.
    std::string table = buffer_.table(), column = auto_field->name(), lower = column;
    // pg_get_serial_sequence takes the column name literally, without folding its case, whereas
    // PostgreSQL stores unquoted names in lower case.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // After rows 1 to 5, adding row 40 sets the sequence to 40, and the next assigned number is
    // 41.
    Statement* moved = Prepared("SELECT setval(pg_get_serial_sequence('" + table + "', '" + lower +
                                "'), (SELECT MAX(" + column + ") FROM " + table + "))");
    if (!moved) return Report(TableOperation::kInsert, report);
    Statement::Step answer = moved->Next();
    // setval yields NULL when the column has no sequence, so a returned row alone does not prove
    // that anything moved.
    if (answer != Statement::Step::kRow || IsNull(moved->Column(0))) {
      if (answer == Statement::Step::kError)
        SetDriverError(moved->error());
      else
        status_.Set(kFileSystemError, "",
                    "the identity sequence of " + table + "." + column + " was not moved");
      moved->Reset();
      return Report(TableOperation::kInsert, report);
    }
    moved->Reset();
    if (!guard.Keep()) {
      SetDriverError(conn_.error());
      return Report(TableOperation::kInsert, report);
    }
  }
  // Taken only after the row is kept, so a failed insert leaves the earlier identity in place.
  TakeIdentityFromBuffer();
  status_.Clear();
  return kLevelBenign;
}

int FileManager::Insert() { return DoInsert(true); }
int FileManager::TryInsert() { return DoInsert(false); }

// The SET clause uses the new values and the WHERE clause the old key. If a row was read with key
// 5 and the buffer now says 7, it writes 7 where the key is 5. With three fields and one key
// component, placeholders 1 to 3 are the fields and 4 is the identity, which is also the binding
// order.
int FileManager::DoUpdate(bool report) {
  if (identity_.empty()) TakeIdentityFromBuffer();
  const auto& pk = buffer_.primary_key().components();
  std::string sets;
  int n = 0;
  for (const Field* f : buffer_.fields()) {
    sets += n ? ", " : "";
    ++n;
    sets += f->name() + " = " + conn_.Placeholder(n);
  }
  Statement* stmt = Prepared("UPDATE " + buffer_.table() + " SET " + sets + " WHERE " +
                             EqualityCondition(conn_, pk, n + 1));
  if (!stmt) return Report(TableOperation::kUpdate, report);
  int i = 0;
  for (const Field* f : buffer_.fields()) stmt->Bind(++i, ToColumnValue(*f, buffer_.IsKeyComponent(f)));
  for (const Value& v : identity_) stmt->Bind(++i, v);
  Statement::Step step = stmt->Next();
  if (step == Statement::Step::kError) {
    SetDriverError(stmt->error());
    stmt->Reset();
    return Report(TableOperation::kUpdate, report);
  }
  int64_t changed = stmt->AffectedRows();
  stmt->Reset();
  // The statement succeeds even when no row has the remembered key, so the count is what reveals a
  // row that is gone.
  if (changed == 0) {
    status_.Set(kRecordNotAvailable);
    return Report(TableOperation::kUpdate, report);
  }
  // The key itself may have changed, and the next update must look for the new one.
  TakeIdentityFromBuffer();
  status_.Clear();
  return kLevelBenign;
}

int FileManager::Update() { return DoUpdate(true); }
int FileManager::TryUpdate() { return DoUpdate(false); }

int FileManager::DoDelete(bool report) {
  if (identity_.empty()) TakeIdentityFromBuffer();
  const auto& pk = buffer_.primary_key().components();
  Statement* stmt = Prepared("DELETE FROM " + buffer_.table() + " WHERE " + EqualityCondition(conn_, pk, 1));
  if (!stmt) return Report(TableOperation::kDelete, report);
  int i = 0;
  for (const Value& v : identity_) stmt->Bind(++i, v);
  Statement::Step step = stmt->Next();
  if (step == Statement::Step::kError) {
    SetDriverError(stmt->error());
    stmt->Reset();
    return Report(TableOperation::kDelete, report);
  }
  int64_t changed = stmt->AffectedRows();
  stmt->Reset();
  if (changed == 0) {
    status_.Set(kRecordNotAvailable);
    return Report(TableOperation::kDelete, report);
  }
  // With no identity left, a following update or delete goes by the key then in the buffer.
  identity_.clear();
  status_.Clear();
  return kLevelBenign;
}

int FileManager::Delete() { return DoDelete(true); }
int FileManager::TryDelete() { return DoDelete(false); }

namespace {

// Whether a statement is a query, whose rows are read one by one.
bool IsQuery(std::string_view sql) {
  // Opening parentheses are skipped too, so "(select ..." counts as a query. One that starts with
  // WITH does not, and takes the cached path even for a long read.
  size_t start = sql.find_first_not_of(" \t\r\n(");
  if (start == std::string_view::npos || sql.size() - start < 6) return false;
  std::string word(sql.substr(start, 6));
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return word == "SELECT";
}

}  // namespace

bool FileManager::SetSql(std::string_view sql, std::vector<Field*> columns) {
  bool ran = SetSql(sql);
  // Set after the call because the other overload clears the list.
  pass_through_columns_ = std::move(columns);
  return ran;
}

bool FileManager::SetSql(std::string_view sql, bool long_read) {
  pass_through_columns_.clear();
  pass_through_.GiveBack();  // a statement of the same text comes back to this read
  // A long read of many rows is read so that the client never holds them all
  // (on PostgreSQL through a server-side cursor); other statements come from
  // the connection's cache.
  if (long_read && IsQuery(sql))
    pass_through_ = CachedStatement(nullptr, std::string(sql), conn_.PrepareRead(sql));
  else
    pass_through_ = conn_.PrepareCached(sql);
  if (!pass_through_) {
    SetDriverError(conn_.error());
    return false;
  }
  // Statements without rows (UPDATE ...) run now; a SELECT runs on its first
  // row, which Next() then reads.
  pass_through_pending_ = pass_through_->Next();
  pass_through_read_ = false;
  if (pass_through_pending_ == Statement::Step::kError) {
    SetDriverError(pass_through_->error());
    pass_through_.Discard();
    return false;
  }
  status_.Clear();
  return true;
}

// With two rows, the first call loads the row SetSql already reached, the second steps to row two
// and the third gets kDone. The last step is stored, so calls after the end repeat the answer
// without touching the statement.
int FileManager::Next() {
  if (!pass_through_) {
    status_.Set(kRecordNotAvailable);
    return kLevelNotify;
  }
  Statement::Step step = pass_through_pending_;
  if (step == Statement::Step::kRow && pass_through_read_) step = pass_through_->Next();
  pass_through_read_ = true;
  pass_through_pending_ = step;
  if (step == Statement::Step::kError) {
    SetDriverError(pass_through_->error());
    return kLevelFatal;
  }
  if (step == Statement::Step::kDone) {
    status_.Set(kRecordNotAvailable);
    return kLevelNotify;
  }
  const auto& fields = pass_through_columns_.empty() ? buffer_.fields() : pass_through_columns_;
  int columns = pass_through_->ColumnCount();
  // Both limits are needed: a join may return more columns than there are fields, and a short
  // query fewer, whose remaining fields keep their values.
  for (int i = 0; i < columns && static_cast<size_t>(i) < fields.size(); ++i)
    FromColumnValue(*fields[static_cast<size_t>(i)], pass_through_->Column(i));
  // Lets Update or Delete act on the row just read.
  TakeIdentityFromBuffer();
  status_.Clear();
  return kLevelBenign;
}

}  // namespace koru

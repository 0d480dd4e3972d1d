#include "platform/data/staged_run.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/data/column_codec.h"
#include "platform/data/file_manager.h"

namespace koru {
namespace {

constexpr const char* kDiscarded = "the staged rows of this run were discarded or already published";
constexpr const char* kInTransaction = "a run publishes in a transaction of its own; one is already open";
constexpr const char* kBatchHoldsRows = "the batch already holds rows";
constexpr const char* kNoBatch = "no batch was given to check";

bool IsPlainName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

// 64-bit FNV-1a: the same number for the same batch in every process, as the
// advisory lock of the batch needs.
int64_t BatchLockKey(const std::string& table, const std::vector<const Field*>& batch) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::string_view text) {
    for (unsigned char c : text) {
      h ^= c;
      h *= 1099511628211ull;
    }
    h ^= 0xff;  // ends the part, so "AB","C" differs from "A","BC"
    h *= 1099511628211ull;
  };
  mix(table);
  for (const Field* f : batch) {
    mix(f->name());
    mix(ValueToText(ToColumnValue(*f, true)));
  }
  return static_cast<int64_t>(h);
}

bool Fail(Connection& conn, ErrorStatus& status, const SqlError& error) {
  status.Set(error.duplicate_key ? kDuplicateKey : kFileSystemError, error.code, error.message);
  if (conn.in_transaction()) conn.Rollback();
  return false;
}

// Prepares and runs one statement inside the publishing transaction; on a
// failure sets status and rolls back. `row` receives whether a row came back.
bool Run(Connection& conn, ErrorStatus& status, const std::string& sql, const std::vector<Value>& params,
         bool* row = nullptr) {
  auto stmt = conn.Prepare(sql);
  if (!stmt) return Fail(conn, status, conn.error());
  for (size_t i = 0; i < params.size(); ++i) stmt->Bind(static_cast<int>(i + 1), params[i]);
  Statement::Step step = stmt->Next();
  if (step == Statement::Step::kError) return Fail(conn, status, stmt->error());
  if (row) *row = step == Statement::Step::kRow;
  return true;
}

// Adds the control row inside the publishing transaction, checked.
bool AddControl(Connection& conn, Record& control, ErrorStatus& status) {
  std::string bad;
  if (!AllNumbersFinite(control, &bad)) {
    status.Set(kInvalidValue, "", "the value of " + bad + " is not a finite number");
    conn.Rollback();
    return false;
  }
  FileManager table(conn, control, status);
  if (table.TryInsert() != kLevelBenign) {
    conn.Rollback();
    return false;
  }
  return true;
}

// The staging order. In SQLite the rowid itself, so that publishing in order
// reads the table as it lies instead of sorting it.
std::string OrderColumnType(Engine engine) {
  return engine == Engine::kSqlite ? "INTEGER PRIMARY KEY" : "INTEGER";
}

// Whether the field holds `bound` (NULL, the same text, the same number to
// the bit, so that -0 and 0 are told apart), without copying its text.
bool HoldsBound(const Field& field, const Value& bound) {
  if (field.is_null()) return IsNull(bound);
  const auto* text = std::get_if<std::string>(&bound);
  switch (field.type()) {
    case FieldType::kCString:
      return text && static_cast<const CStringField&>(field).value() == *text;
    case FieldType::kString:
      return text && static_cast<const StringField&>(field).value() == *text;
    default: {
      Value now = field.ToValue();
      if (now.index() != bound.index()) return false;
      if (const auto* d = std::get_if<double>(&now))
        return std::memcmp(d, &std::get<double>(bound), sizeof(double)) == 0;
      return now == bound;
    }
  }
}

// SQLite's page cache while a run publishes. The copy touches the pages of
// the batch's ranges in every index of the table once each, in the order the
// run staged its rows: with the connection's small default cache those pages
// are spilled to the log and read back many times over. The cache is raised
// to hold them (about a kibibyte for every three rows, within bounds) for the
// publish, and set back after it.
class PublishCache {
 public:
  PublishCache(Connection& conn, int64_t rows) : conn_(conn) {
    if (conn_.engine() != Engine::kSqlite) return;
    auto current = conn_.Prepare("PRAGMA main.cache_size");
    if (!current || current->Next() != Statement::Step::kRow) return;
    int64_t setting = static_cast<int64_t>(ValueToNumber(current->Column(0)));
    current.reset();
    // A negative setting is in kibibytes; a positive one counts pages.
    if (setting >= 0) return;
    int64_t wanted = std::min<int64_t>(rows / kRowsPerKib, kMaxKib);
    if (wanted <= -setting) return;
    if (conn_.Execute("PRAGMA main.cache_size = " + std::to_string(-wanted))) restore_ = setting;
  }
  ~PublishCache() {
    if (restore_ != 0) conn_.Execute("PRAGMA main.cache_size = " + std::to_string(restore_));
  }
  PublishCache(const PublishCache&) = delete;
  PublishCache& operator=(const PublishCache&) = delete;

 private:
  static constexpr int64_t kRowsPerKib = 3;
  static constexpr int64_t kMaxKib = 256 * 1024;
  Connection& conn_;
  int64_t restore_ = 0;
};

bool Commit(Connection& conn, ErrorStatus& status) {
  if (conn.Commit()) return true;
  return Fail(conn, status, conn.error());
}

}  // namespace

bool AllNumbersFinite(const Record& record, std::string* offending_field) {
  for (const Field* f : record.fields()) {
    bool finite = true;
    if (f->type() == FieldType::kReal) {
      finite = std::isfinite(f->Number());
    } else if (f->type() == FieldType::kDecimal) {
      // A DECIMAL assigned a NaN or an infinity ends up beyond its precision.
      const auto* d = static_cast<const DecimalField*>(f);
      int64_t units = d->value().units();
      double limit = std::pow(10.0, d->size());
      finite = std::fabs(static_cast<double>(units)) < limit && units != INT64_MIN;
    }
    if (!finite) {
      if (offending_field) *offending_field = f->QualifiedName();
      return false;
    }
  }
  return true;
}

StagedRun::StagedRun(Connection& conn, Record& buffer, ErrorStatus& status)
    : conn_(conn), buffer_(buffer), status_(status) {
  const Key& pk = buffer_.primary_key();
  if (pk.auto_number()) order_field_ = pk.components()[0];
  for (const Field* f : buffer_.fields()) key_columns_.push_back(buffer_.IsKeyComponent(f));
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, "_%llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)));
  stage_table_ = "KORU_STAGE_" + buffer_.table() + suffix;
}

StagedRun::~StagedRun() { Discard(); }

void StagedRun::SetError(const SqlError& error) {
  status_.Set(error.duplicate_key ? kDuplicateKey : kFileSystemError, error.code, error.message);
}

bool StagedRun::Open() {
  Discard();
  std::string columns, names, params;
  int n = 0;
  for (const Field* f : buffer_.fields()) {
    if (n) columns += ", ", names += ", ", params += ", ";
    ++n;
    columns += f->name() + " " +
               (f == order_field_ ? OrderColumnType(conn_.engine()) : ColumnType(*f, conn_.engine()));
    names += f->name();
    params += conn_.Placeholder(n);
  }
  // A table of an earlier run at the same address that could not be dropped.
  conn_.Execute("DROP TABLE IF EXISTS " + stage_table_);
  if (!conn_.Execute("CREATE TEMP TABLE " + stage_table_ + " (" + columns + ")")) {
    SetError(conn_.error());
    return false;
  }
  open_ = true;
  insert_ = conn_.Prepare("INSERT INTO " + stage_table_ + " (" + names + ") VALUES (" + params + ")");
  if (!insert_) {
    SetError(conn_.error());
    Discard();
    return false;
  }
  staged_ = 0;
  bound_.assign(buffer_.fields().size(), Value{});
  bound_valid_ = false;
  status_.Clear();
  return true;
}

bool StagedRun::CheckOpen() {
  if (open_) return true;
  status_.Set(kFileNotOpen, "", kDiscarded);
  return false;
}

StageResult StagedRun::Add() {
  if (!CheckOpen()) return StageResult::kFailed;
  std::string bad;
  if (!AllNumbersFinite(buffer_, &bad)) {
    status_.Set(kInvalidValue, "", "the value of " + bad + " is not a finite number");
    return StageResult::kRefused;
  }
  BindChanged();
  if (insert_->Next() == Statement::Step::kError) {
    SetError(insert_->error());
    insert_->Reset();
    bound_valid_ = false;  // a binding may have failed: bind them all next time
    return StageResult::kFailed;
  }
  insert_->Reset();
  ++staged_;
  status_.Clear();
  return StageResult::kStaged;
}

void StagedRun::BindChanged() {
  const std::vector<Field*>& fields = buffer_.fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    const Field& f = *fields[i];
    int column = static_cast<int>(i + 1);
    if (&f == order_field_) {
      insert_->Bind(column, Value{staged_ + 1});
      continue;
    }
    if (bound_valid_ && HoldsBound(f, bound_[i])) continue;
    insert_->Bind(column, ToColumnValue(f, key_columns_[i]));
    bound_[i] = f.ToValue();
  }
  bound_valid_ = true;
}

PublishResult StagedRun::PublishIntoEmptyBatch(const std::vector<const Field*>& batch, Record& control) {
  if (batch.empty()) {
    status_.Set(kInvalidValue, "", kNoBatch);
    return PublishResult::kFailed;
  }
  return Publish(&batch, &control);
}

PublishResult StagedRun::PublishRows() { return Publish(nullptr, nullptr); }

PublishResult StagedRun::Publish(const std::vector<const Field*>* batch, Record* control) {
  if (!CheckOpen()) return PublishResult::kFailed;
  if (conn_.in_transaction()) {
    status_.Set(kFileSystemError, "", kInTransaction);
    return PublishResult::kFailed;
  }
  PublishCache cache(conn_, staged_);
  if (!conn_.Begin()) {
    SetError(conn_.error());
    return PublishResult::kFailed;
  }
  const std::string& table = buffer_.table();
  if (batch) {
    // SQLite's BEGIN IMMEDIATE already holds the write lock; PostgreSQL
    // queues the publishers of one batch on a lock held to the commit, so
    // the second one's check sees the first one's rows.
    if (conn_.engine() == Engine::kPostgres &&
        !Run(conn_, status_, "SELECT pg_advisory_xact_lock(CAST($1 AS BIGINT))",
             {Value{BatchLockKey(table, *batch)}}))
      return PublishResult::kFailed;
    std::string where;
    std::vector<Value> values;
    for (const Field* f : *batch) {
      if (!where.empty()) where += " AND ";
      values.push_back(ToColumnValue(*f, true));
      where += f->name() + (NullableInKey(*f) ? " IS NOT DISTINCT FROM " : " = ") +
               conn_.Placeholder(static_cast<int>(values.size()));
    }
    bool taken = false;
    if (!Run(conn_, status_, "SELECT 1 FROM " + table + " WHERE " + where + " LIMIT 1", values, &taken))
      return PublishResult::kFailed;
    if (taken) {
      conn_.Rollback();
      status_.Set(kDuplicateKey, "", kBatchHoldsRows);
      return PublishResult::kBatchNotEmpty;
    }
  }
  std::string names;
  for (const Field* f : buffer_.fields()) {
    if (f == order_field_) continue;
    names += (names.empty() ? "" : ", ") + f->name();
  }
  std::string copy = "INSERT INTO " + table + " (" + names + ") SELECT " + names + " FROM " + stage_table_;
  if (order_field_) copy += " ORDER BY " + order_field_->name();
  if (!Run(conn_, status_, copy, {})) return PublishResult::kFailed;
  if (control && !AddControl(conn_, *control, status_)) return PublishResult::kFailed;
  if (!Commit(conn_, status_)) return PublishResult::kFailed;
  Discard();
  status_.Clear();
  return PublishResult::kPublished;
}

void StagedRun::Discard() {
  if (!open_) return;
  insert_.reset();
  open_ = false;
  staged_ = 0;
  // SQLite refuses to drop a table while a statement of the connection is
  // still reading; the rows go then, and the empty table with the connection.
  if (!conn_.Execute("DROP TABLE IF EXISTS " + stage_table_)) conn_.Execute("DELETE FROM " + stage_table_);
}

PublishResult PublishScaling(Connection& conn, const ColumnScaling& scaling, Record& control,
                             ErrorStatus& status) {
  if (!IsPlainName(scaling.table) || !IsPlainName(scaling.column) || scaling.condition.empty()) {
    status.Set(kInvalidValue, "", "the update names no plain table, column and condition");
    return PublishResult::kFailed;
  }
  if (!std::isfinite(scaling.factor)) {
    status.Set(kInvalidValue, "", "the factor is not a finite number");
    return PublishResult::kFailed;
  }
  if (conn.in_transaction()) {
    status.Set(kFileSystemError, "", kInTransaction);
    return PublishResult::kFailed;
  }
  if (!conn.Begin()) {
    Fail(conn, status, conn.error());
    return PublishResult::kFailed;
  }
  std::string update = "UPDATE " + scaling.table + " SET " + scaling.column + " = " + scaling.column + " * " +
                       conn.Placeholder(1) + " WHERE " + scaling.condition;
  if (!Run(conn, status, update, {Value{scaling.factor}})) return PublishResult::kFailed;
  if (!AddControl(conn, control, status)) return PublishResult::kFailed;
  if (!Commit(conn, status)) return PublishResult::kFailed;
  status.Clear();
  return PublishResult::kPublished;
}

}  // namespace koru

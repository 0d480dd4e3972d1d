/*
 * Reads a table's rows in key order, page by page, into the file manager's buffer. No cursor stays
 * open between pages: position_ holds the order values of the last row read, and FetchPage selects
 * the rows beyond it. Read hands out the rows of page_ one at a time and fetches again when it is
 * empty. One of the Reset methods captures the range and starting point from the buffer, so the
 * buffer must be filled before it is called.
 */
#include "platform/data/view_manager.h"

#include <algorithm>
#include <cctype>

#include "platform/data/column_codec.h"

namespace koru {

ViewManager::ViewManager(FileManager& file) : file_(file) { SetOrder(file.buffer().primary_key()); }

void ViewManager::SetOrder(const Key& key, bool descending) { SetOrder(key.components(), descending); }

// Appends the primary key columns not yet present, so that rows with equal order values still have
// a definite sequence: ordering by NAME with key ID compares (NAME, ID), and a page ending between
// two equal names neither skips nor repeats one. The position and fetched rows still belong to the
// former order until a Reset.
void ViewManager::SetOrder(std::vector<Field*> columns, bool descending) {
  order_columns_ = std::move(columns);
  descending_ = descending;
  order_fields_ = order_columns_;
  for (Field* f : file_.buffer().primary_key().components()) {
    bool present = false;
    for (Field* o : order_fields_) present = present || o == f;
    if (!present) order_fields_.push_back(f);
  }
}

// Accepts a comma-separated list, each part with an optional sign and a prefix up to a colon,
// which is ignored. "-P:NAME,-CITY" gives NAME and CITY, descending. Empty parts are skipped, and
// a repeated column keeps its first place.
bool ViewManager::ParseOrder(std::string_view text, std::vector<Field*>& columns, bool& descending) const {
  columns.clear();
  descending = false;
  bool first = true;
  const Record& rec = file_.buffer();
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string_view part =
        text.substr(start, comma == std::string_view::npos ? text.size() - start : comma - start);
    start = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    if (part.empty()) continue;
    bool desc = false;
    if (part.front() == '-' || part.front() == '+') {
      desc = part.front() == '-';
      part.remove_prefix(1);
    }
    size_t colon = part.find(':');
    if (colon != std::string_view::npos) part = part.substr(colon + 1);
    Field* found = nullptr;
    for (Field* f : rec.fields())
      if (f->name().size() == part.size() &&
          std::equal(part.begin(), part.end(), f->name().begin(), [](char a, char b) {
            return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
          }))
        found = f;
    if (!found) return false;
    // One direction must serve all columns, because FetchPage compares them as a single row value;
    // "NAME,-CITY" is refused.
    if (!first && desc != descending) return false;
    descending = desc;
    first = false;
    if (std::find(columns.begin(), columns.end(), found) == columns.end()) columns.push_back(found);
  }
  return !columns.empty();
}

bool ViewManager::SetOrder(std::string_view text) {
  std::vector<Field*> columns;
  bool descending = false;
  if (!ParseOrder(text, columns, descending)) return false;
  SetOrder(std::move(columns), descending);
  return true;
}

// Columns outside the keys, or nullable within one, may hold NULL. A comparison with NULL is
// neither true nor false, and would drop such rows from the pages.
bool ViewManager::Coalesced(const Field& f) const {
  return NullableInKey(f) || !file_.buffer().IsKeyComponent(&f);
}

// Used both for sorting and for comparing, so the two agree on where a NULL stands: a NULL number
// sorts as 0. The replacement values must match those in CoalescedParam.
std::string ViewManager::OrderExpression(const Field& f) const {
  if (!Coalesced(f)) return f.name();
  bool pg = file_.connection().engine() == Engine::kPostgres;
  switch (f.type()) {
    case FieldType::kDate:
      return "COALESCE(" + f.name() + (pg ? ", DATE '0001-01-01')" : ", '')");
    case FieldType::kTime:
      return "COALESCE(" + f.name() + (pg ? ", TIME '00:00:00')" : ", '')");
    case FieldType::kCString:
    case FieldType::kString:
      return "COALESCE(" + f.name() + ", '')";
    default:
      return "COALESCE(" + f.name() + ", 0)";
  }
}

// A parameter compared with OrderExpression(f): NULL becomes the same empty
// value, typed as the column on PostgreSQL.
std::string ViewManager::CoalescedParam(const Field& f, std::string p) const {
  bool pg = file_.connection().engine() == Engine::kPostgres;
  std::string sentinel;
  switch (f.type()) {
    case FieldType::kDate:
      sentinel = pg ? "DATE '0001-01-01'" : "''";
      break;
    case FieldType::kTime:
      sentinel = pg ? "TIME '00:00:00'" : "''";
      break;
    case FieldType::kCString:
    case FieldType::kString:
      sentinel = "''";
      break;
    default:
      sentinel = "0";
      break;
  }
  if (pg) {
    std::string type = f.type() == FieldType::kDate   ? "DATE"
                       : f.type() == FieldType::kTime ? "TIME"
                                                      : ColumnType(f, Engine::kPostgres);
    p = "CAST(" + p + " AS " + type + ")";
  }
  return "COALESCE(" + p + ", " + sentinel + ")";
}

std::vector<Value> ViewManager::OrderValues() const {
  std::vector<Value> out;
  for (const Field* f : order_fields_) out.push_back(ToColumnValue(*f, true));
  return out;
}

// Fixes the range from the buffer's present values, so later changes to the buffer do not move it.
// With range_components_ at 2 and the order A, B, C, only rows with these values of A and B are
// read.
int ViewManager::Reset() {
  range_values_.clear();
  const auto& comps = order_columns_;
  for (size_t i = 0; i < range_components_ && i < comps.size(); ++i)
    range_values_.push_back(ToColumnValue(*comps[i], true));
  position_.clear();
  start_values_.clear();
  anchor_inclusive_ = false;
  direction_ = Direction::kNone;
  page_.clear();
  exhausted_ = false;
  return kLevelBenign;
}

// Takes the order columns alone, without the appended key columns, so a forward read includes
// every row equal to the start values, whatever its primary key.
int ViewManager::ResetFrom() {
  Reset();
  for (const Field* f : order_columns_) start_values_.push_back(ToColumnValue(*f, true));
  return kLevelBenign;
}

// Anchors on one exact row, primary key included. `inclusive` lets a forward read return that row
// itself; a backward read leaves it out either way.
int ViewManager::ResetAt(bool inclusive) {
  Reset();
  position_ = OrderValues();
  anchor_inclusive_ = inclusive;
  return kLevelBenign;
}

bool ViewManager::FetchPage(bool forward) {
  Connection& conn = file_.connection();
  Record& rec = file_.buffer();
  std::vector<Value> params;
  std::string where;
  auto add = [&](const std::string& cond) { where += (where.empty() ? " WHERE " : " AND ") + cond; };
  // Placeholders are numbered as values are pushed, and bound in that order below, so each value
  // must be pushed exactly once.
  auto param = [&](const Value& v) {
    params.push_back(v);
    return conn.Placeholder(static_cast<int>(params.size()));
  };

  const auto& comps = order_columns_;
  for (size_t i = 0; i < range_values_.size(); ++i) {
    std::string p = param(range_values_[i]);
    if (NullableInKey(*comps[i]) && rec.IsKeyComponent(comps[i]))
      add(comps[i]->name() + " IS NOT DISTINCT FROM " + p);
    else if (Coalesced(*comps[i]))
      add(OrderExpression(*comps[i]) + " = " + CoalescedParam(*comps[i], p));
    else
      add(comps[i]->name() + " = " + p);
  }
  // The parentheses keep an OR inside the filter from escaping the range and position conditions.
  if (!filter_.empty()) add("(" + filter_ + ")");

  // Ascending on the key means "after" is ">" when reading forward.
  bool greater = forward != descending_;
  // Start values count only until a row has been read; from then on position_ is set and takes
  // over.
  const std::vector<Field*>* cmp_fields = &order_fields_;
  std::vector<Field*> key_only;
  const std::vector<Value>* cmp_values = &position_;
  bool inclusive = forward && anchor_inclusive_;
  if (position_.empty() && !start_values_.empty()) {
    key_only = comps;
    cmp_fields = &key_only;
    cmp_values = &start_values_;
    inclusive = forward;  // reading backward from a start excludes the start
  }
  if (!cmp_values->empty()) {
    // Builds a row comparison: after ('B', 7), (NAME, ID) > ('B', 7) admits ('B', 9) but not ('A',
    // 10).
    std::string lhs, rhs;
    for (size_t i = 0; i < cmp_fields->size(); ++i) {
      const Field& f = *(*cmp_fields)[i];
      lhs += (i ? ", " : "") + OrderExpression(f);
      std::string p = param((*cmp_values)[i]);
      if (Coalesced(f)) p = CoalescedParam(f, p);
      rhs += (i ? ", " : "") + p;
    }
    std::string op = greater ? (inclusive ? ">=" : ">") : (inclusive ? "<=" : "<");
    add("(" + lhs + ") " + op + " (" + rhs + ")");
  }

  std::string order;
  // Reading backward reverses the sort together with the comparison, so the nearest row comes
  // first and a LIMIT keeps the right ones. Backward on a descending order gives ">" and
  // ascending.
  bool asc = forward != descending_;
  for (const Field* f : order_fields_)
    order += (order.empty() ? "" : ", ") + OrderExpression(*f) + (asc ? "" : " DESC");
  std::string sql = "SELECT " + ColumnList(rec) + " FROM " + rec.table() + where + " ORDER BY " + order;
  if (page_size_ > 0) sql += " LIMIT " + std::to_string(page_size_);

  // A kept statement (this view's last one or one from the connection's
  // cache) that fails is prepared once more before the failure counts: the
  // table may have changed under it.
  const size_t kept = page_.size();
  // Values are bound rather than written into the text, so successive pages in one direction
  // usually share the same SQL and statement.
  bool reused = statement_ && statement_.sql() == sql;
  bool fresh = false;
  for (;;) {
    if (reused) {
      statement_->Reset();
    } else {
      statement_.GiveBack();
      if (fresh) {
        std::unique_ptr<Statement> prepared = conn.Prepare(sql);
        if (prepared) statement_ = CachedStatement(&conn, sql, std::move(prepared));
      } else {
        statement_ = conn.PrepareCached(sql);
      }
      if (!statement_) {
        file_.status().Set(kFileSystemError, conn.error().code, conn.error().message);
        return false;
      }
      reused = statement_.kept();
    }
    Statement* stmt = statement_.get();
    for (size_t i = 0; i < params.size(); ++i) stmt->Bind(static_cast<int>(i + 1), params[i]);
    size_t rows = 0;
    Statement::Step step;
    while ((step = stmt->Next()) == Statement::Step::kRow) {
      std::vector<Value> row;
      row.reserve(static_cast<size_t>(stmt->ColumnCount()));
      for (int i = 0; i < stmt->ColumnCount(); ++i) row.push_back(stmt->Column(i));
      page_.push_back(std::move(row));
      ++rows;
    }
    if (step != Statement::Step::kError) {
      stmt->Reset();
      // A page that is not full is the last. With a page size of 50, 49 rows end the read, while
      // exactly 50 cost one more fetch, which may find nothing. Size 0 means no limit, so one
      // fetch brings everything.
      exhausted_ = page_size_ == 0 || rows < page_size_;
      return true;
    }
    // Removes the rows of the failed attempt, which the retry would otherwise deliver twice.
    page_.resize(kept);
    if (!reused) {
      file_.status().Set(kFileSystemError, stmt->error().code, stmt->error().message);
      statement_.Discard();
      return false;
    }
    statement_.Discard();
    reused = false;
    // Sends the retry to Prepare instead of the cache.
    fresh = true;
  }
}

int ViewManager::Read(bool forward) {
  Direction wanted = forward ? Direction::kForward : Direction::kBackward;
  // Rows fetched for the other direction are useless after a turn, but position_ stays. If 1 and 2
  // were read from a page of 1, 2, 3, Previous drops 3 and fetches backward from 2, giving 1.
  if (direction_ != wanted) {
    page_.clear();
    exhausted_ = false;
    direction_ = wanted;
  }
  Record& rec = file_.buffer();
  for (;;) {
    if (page_.empty()) {
      if (exhausted_) {
        file_.status().Set(kRecordNotAvailable);
        return kLevelNotify;
      }
      if (!FetchPage(forward)) return kLevelFatal;
      if (page_.empty()) {
        file_.status().Set(kRecordNotAvailable);
        return kLevelNotify;
      }
    }
    std::vector<Value> row = std::move(page_.front());
    page_.pop_front();
    // Values are matched to fields by position, so the select list must follow the record's field
    // order.
    for (size_t i = 0; i < row.size() && i < rec.fields().size(); ++i)
      FromColumnValue(*rec.fields()[i], row[i]);
    // Taken before the predicate or the caller can change the buffer, and for rejected rows too,
    // so the next page starts beyond the last row examined.
    position_ = OrderValues();
    // Inclusion holds for the first row only; kept on, the next page would begin by repeating the
    // last row.
    anchor_inclusive_ = false;
    file_.TakeIdentityFromBuffer();
    // A rejected row has already filled the buffer, so when no later row passes, kLevelNotify
    // returns with that row's values still there.
    if (predicate_ && !predicate_()) continue;
    file_.status().Clear();
    return kLevelBenign;
  }
}

int ViewManager::Next() { return Read(true); }
int ViewManager::Previous() { return Read(false); }

}  // namespace koru

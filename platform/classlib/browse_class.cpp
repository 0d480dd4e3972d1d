/*
 * Runs a scrolling list over one table: rows come from the view a page at a time, are kept in
 * page_ as pairs of snapshots (table record and queue row), and reach the screen when Show
 * rebuilds the queue. Init comes first, then the sort orders; each range and locator call goes to
 * the sort added last, so it must follow that sort. TakeEvent turns scrolling, typed characters,
 * buttons, keys and popup choices into calls that refill page_ and end in Show. The table's one
 * buffer is shared by reading, priming, locating and update forms, so Show puts the highlighted
 * row back into it.
 */
#include "platform/classlib/browse_class.h"

#include <algorithm>
#include <limits>

#include "platform/classlib/browse_eip_manager.h"
#include "platform/data/column_codec.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

// Defined by exclusion: whatever is not text, date or time counts as a number, and Literal then
// writes it without going through FNSQLFMT.
bool IsNumeric(FieldType t) {
  return t != FieldType::kCString && t != FieldType::kString && t != FieldType::kDate &&
         t != FieldType::kTime;
}

// An SQL literal of `v` as the column of `field` stores it, through the
// module's one literal formatter: text that neither engine can store becomes
// NULL, which matches nothing.
std::string Literal(const Field& field, const Value& v) {
  // A comparison with NULL is never true in SQL, so a null bound gives an empty list. For
  // equality, RangeConditions tests for null itself and writes IS NULL instead.
  if (IsNull(v)) return "NULL";
  if (IsNumeric(field.type())) return ValueToText(v);
  return FNSQLFMT(ValueToText(v));
}

// The column value `v` (a value of any field) takes in `field`'s column.
Value AsColumnOf(Field& field, const Value& v, bool key_column) {
  // The field serves only as a converter: it takes v, gives the column form and then gets its own
  // value and null state back. It is usually a live field of the table's buffer, which must come
  // out unchanged.
  Value saved = field.ToValue();
  bool was_null = field.is_null();
  field.FromValue(v);
  Value out = ToColumnValue(field, key_column);
  field.FromValue(saved);
  if (!was_null) field.MarkNotNull();
  return out;
}

std::string Trimmed(std::string_view text) { return std::string(Trim(text)); }

}  // namespace

BrowseClass::~BrowseClass() = default;

void BrowseClass::Init(std::string_view list, Queue& queue, FileManager& file) {
  Window& w = window_.window();
  Control& c = w[list];
  list_ = c.id();
  c.queue = &queue;
  queue_ = &queue;
  file_ = &file;
  view_ = std::make_unique<ViewManager>(file);
  // One row per 10 units of height, rounded down but never below 1: a height of 95 gives 9 rows, a
  // height of 6 gives 1. Without a positive height items_ keeps the value it had.
  if (c.height > 0) items_ = std::max(1, c.height / 10);
  popup_.Init(w, list_, c.label() + ":Popup");
  window_.AddItem(*this);
}

// --- rows ---------------------------------------------------------------------

void BrowseClass::AddField(Field& source, Field& queue_field) { fields_.emplace_back(&source, &queue_field); }

void BrowseClass::SetQueueRecord() {
  for (auto& [source, target] : fields_) target->FromValue(source->ToValue());
}

// Fills a cleared buffer so that a new row falls inside the range on show: first the fixed leading
// columns, then the other ranges that stand for a single value. A low/high range names no single
// value, so its field stays cleared.
void BrowseClass::PrimeRecord() {
  file_->buffer().Clear();
  if (sorts_.empty()) return;
  SetPrefixIntoBuffer(PrefixValues());
  for (const Range& r : Current().ranges) {
    if (r.kind == Range::Kind::kBounds) continue;
    r.field->FromValue(r.kind == Range::Kind::kLimit ? r.limit->ToValue() : r.value);
  }
}

// --- sort orders, ranges, filters ------------------------------------------------

size_t BrowseClass::AddSortOrder(const Key& key, StepClass* step) {
  // The number returned counts from 1, as current_ does, with 0 meaning no sort; the first order
  // added becomes the current one. Only pointers to the key and the step are kept, so both must
  // outlive the browse.
  Sort s;
  s.key = &key;
  s.columns = key.components();
  s.step = step;
  sorts_.push_back(std::move(s));
  if (current_ == 0) current_ = 1;
  return sorts_.size();
}

size_t BrowseClass::AddSortOrder(StepClass* step) {
  return AddSortOrder(file_->buffer().primary_key(), step);
}

// The sort order added last, the one still being set up, or null when there is none.
BrowseClass::Sort* BrowseClass::Building() { return sorts_.empty() ? nullptr : &sorts_.back(); }

namespace {
int ComponentIndex(const std::vector<Field*>& comps, const Field* field) {
  for (size_t i = 0; i < comps.size(); ++i)
    if (comps[i] == field) return static_cast<int>(i);
  return -1;
}
}  // namespace

void BrowseClass::AddRange(Field& field) {
  // The value is copied now and marked kCurrent. Later changes of the buffer, such as reading
  // other rows, do not move this range.
  AddRangeValue(field, field.ToValue());
  Building()->ranges.back().kind = Range::Kind::kCurrent;
}

void BrowseClass::AddRange(Field& field, Field& limit) {
  // Only the limit's address is kept. PrefixValues reads it at every load, and Reset reloads the
  // list once its value differs from that of the last load.
  AddRangeValue(field, Value{});
  Range& r = Building()->ranges.back();
  r.kind = Range::Kind::kLimit;
  r.limit = &limit;
}

void BrowseClass::AddRange(Field& field, Field& low, Field& high) {
  // Both ends are included. Such a range never joins the fixed prefix; it is sent as >= and <=
  // conditions of the filter.
  AddRangeValue(field, Value{});
  Range& r = Building()->ranges.back();
  r.kind = Range::Kind::kBounds;
  r.limit = &low;
  r.high = &high;
}

void BrowseClass::AddRangeValue(Field& field, Value value) {
  Sort* s = Building();
  if (!s) return;
  auto& ranges = s->ranges;
  // A field has one range at most, so a new one replaces the old. PrefixValues relies on this to
  // return exactly one value per column.
  std::erase_if(ranges, [&](const Range& r) { return r.field == &field; });
  // Key components before this one keep the values they hold now.
  int index = ComponentIndex(s->columns, &field);
  const auto& comps = s->columns;
  // PrefixLength stops at the first column without a fixed value, so gaps are filled here. With
  // key columns A, B, C and a range on C alone, A and B get ranges too and the prefix is 3, not 0.
  // For a field outside the key, index is -1 and the loop does not run.
  for (int j = 0; j < index; ++j) {
    bool has = std::any_of(ranges.begin(), ranges.end(), [&](const Range& r) { return r.field == comps[j]; });
    if (!has) ranges.push_back(Range{Range::Kind::kCurrent, comps[j], nullptr, nullptr, comps[j]->ToValue()});
  }
  ranges.push_back(Range{Range::Kind::kValue, &field, nullptr, nullptr, std::move(value)});
}

void BrowseClass::AddLocator(LocatorClass& locator) {
  if (Sort* s = Building()) s->locator = &locator;
}

// The field takes no part in the query; its value only joins LimitSnapshot, so that a change of it
// makes the next Reset reload the list.
void BrowseClass::AddResetField(Field& field) { reset_fields_.push_back(&field); }

void BrowseClass::SetFilter(std::string sql, std::string id) {
  // Before the first load the filter belongs to the sort being set up, afterwards to the current
  // one. A filter with the same id is replaced, and blank text removes it. Nothing is read here;
  // the change shows at the next load.
  Sort* s = loaded_ && current_ > 0 ? &Current() : Building();
  if (!s) return;
  auto& filters = s->filters;
  std::erase_if(filters, [&](const auto& f) { return f.first == id; });
  if (!Trimmed(sql).empty()) filters.emplace_back(std::move(id), std::move(sql));
}

size_t BrowseClass::PrefixLength() const {
  // Counts the leading sort columns held to one value, stopping at the first that is not. With A
  // fixed, B between two bounds and C fixed, the answer is 1, and B and C become filter
  // conditions.
  if (current_ == 0) return 0;
  const Sort& s = sorts_[current_ - 1];
  size_t n = 0;
  for (Field* comp : s.columns) {
    bool equal = std::any_of(s.ranges.begin(), s.ranges.end(), [&](const Range& r) {
      return r.field == comp && r.kind != Range::Kind::kBounds;
    });
    if (!equal) break;
    ++n;
  }
  return n;
}

std::vector<Value> BrowseClass::PrefixValues() const {
  // Returns the values in column order, with limit fields read at this moment, so element i
  // belongs to sort column i. SetPrefixIntoBuffer and InRange depend on that match.
  std::vector<Value> out;
  if (current_ == 0) return out;
  const Sort& s = sorts_[current_ - 1];
  size_t n = PrefixLength();
  for (size_t i = 0; i < n; ++i) {
    Field* comp = s.columns[i];
    for (const Range& r : s.ranges)
      if (r.field == comp) out.push_back(r.kind == Range::Kind::kLimit ? r.limit->ToValue() : r.value);
  }
  return out;
}

void BrowseClass::SetPrefixIntoBuffer(const std::vector<Value>& prefix) {
  if (current_ == 0) return;
  const auto& comps = Current().columns;
  for (size_t i = 0; i < prefix.size() && i < comps.size(); ++i) comps[i]->FromValue(prefix[i]);
}

std::vector<Value> BrowseClass::LimitSnapshot() const {
  // Collects what can change from outside between loads: limit fields, bounds and reset fields.
  // Ranges with a stored value are left out because they cannot move by themselves.
  std::vector<Value> out;
  if (current_ > 0) {
    for (const Range& r : sorts_[current_ - 1].ranges) {
      if (r.limit) out.push_back(r.limit->ToValue());
      if (r.high) out.push_back(r.high->ToValue());
    }
  }
  for (const Field* f : reset_fields_) out.push_back(f->ToValue());
  return out;
}

std::string BrowseClass::RangeConditions() const {
  if (current_ == 0) return "";
  const Sort& s = sorts_[current_ - 1];
  size_t prefix = PrefixLength();
  std::string out;
  auto add = [&](const std::string& cond) { out += (out.empty() ? "" : " AND ") + cond; };
  for (const Range& r : s.ranges) {
    int index = ComponentIndex(s.columns, r.field);
    // Columns within the prefix are covered by the range set on the view in ApplyOrder, so only
    // the remaining ranges need a condition here.
    if (r.kind != Range::Kind::kBounds && index >= 0 && static_cast<size_t>(index) < prefix) continue;
    const std::string& col = r.field->name();
    if (r.kind == Range::Kind::kBounds) {
      add(col + " >= " + Literal(*r.field, AsColumnOf(*r.field, r.limit->ToValue(), false)));
      add(col + " <= " + Literal(*r.field, AsColumnOf(*r.field, r.high->ToValue(), false)));
      continue;
    }
    Value v = AsColumnOf(*r.field, r.kind == Range::Kind::kLimit ? r.limit->ToValue() : r.value, false);
    // In SQL "= NULL" matches no row, so a null value has to be asked for with IS NULL.
    add(IsNull(v) ? col + " IS NULL" : col + " = " + Literal(*r.field, v));
  }
  return out;
}

std::string BrowseClass::ComposedFilter(const std::string& sql_filter) const {
  std::vector<std::string> parts;
  if (current_ > 0)
    for (const auto& f : sorts_[current_ - 1].filters) parts.push_back(f.second);
  std::string ranges = RangeConditions();
  if (!ranges.empty()) parts.push_back(ranges);
  std::string extra = Trimmed(sql_filter);
  // A leading "+" is dropped, since the condition is joined to the others with AND in either case.
  if (!extra.empty() && extra[0] == '+') extra = Trimmed(extra.substr(1));
  if (!extra.empty()) parts.push_back(extra);
  std::string query = Trimmed(query_filter_);
  if (!query.empty()) parts.push_back(query);
  std::string out;
  // Each part gets its own parentheses so that an OR inside it cannot reach past the AND: "A=1 OR
  // B=2" with "C=3" becomes "(A=1 OR B=2) AND (C=3)".
  for (const std::string& p : parts) out += (out.empty() ? "(" : " AND (") + p + ")";
  return out;
}

void BrowseClass::ApplyFilter() { view_->SetFilter(ComposedFilter(sql_filter_)); }

int BrowseClass::SetSqlFilter(std::string sql) {
  // The text is stored before it is tested, so a refused condition stays in force until the caller
  // sets another. The list itself is not reloaded here.
  sql_filter_ = std::move(sql);
  std::string full = ComposedFilter(sql_filter_);
  view_->SetFilter(full);
  if (full.empty()) return kLevelBenign;
  // Asked of the database at once, so the caller knows right away whether
  // the condition stands (and can fall back to another on its own).
  Record& rec = file_->buffer();
  Connection& conn = file_->connection();
  // LIMIT 0 makes the engine check the whole condition without returning a row, so the test costs
  // little even on a large table.
  std::string probe = "SELECT " + rec.primary_key().components().front()->name() + " FROM " + rec.table() +
                      " WHERE " + full + " LIMIT 0";
  CachedStatement stmt = conn.PrepareCached(probe);
  if (!stmt) {
    file_->status().Set(kFileSystemError, conn.error().code, conn.error().message);
    return kLevelNotify;
  }
  Statement::Step step;
  while ((step = stmt->Next()) == Statement::Step::kRow) {
  }
  if (step == Statement::Step::kError) {
    file_->status().Set(kFileSystemError, stmt->error().code, stmt->error().message);
    stmt.Discard();
    return kLevelNotify;
  }
  file_->status().Clear();
  return kLevelBenign;
}

void BrowseClass::ApplyOrder() {
  // A sort replaced through ReplaceSort has no key, only columns and a direction. The range set
  // below counts leading columns of this same order, so the two must be set together.
  if (Current().key)
    view_->SetOrder(*Current().key);
  else
    view_->SetOrder(Current().columns, Current().descending);
  view_->SetRange(PrefixLength());
  view_->SetPageSize(load_whole_ ? 256 : items_ + 1);
}

int BrowseClass::SetSort(size_t n, bool force) {
  // Returns 1 when the list was reloaded, and 0 for a number out of range or when the sort is
  // already current and loaded.
  if (n == 0 || n > sorts_.size()) return 0;
  if (n == current_ && !force && loaded_) return 0;
  if (n != current_ && current_ > 0 && Current().locator) Current().locator->Reset();
  // Must run before current_ changes, because it writes the saved order back into the sort that is
  // still current.
  if (n != current_) RestoreSort();
  current_ = n;
  // The highlighted row serves as the anchor, so a change of order keeps it highlighted if it lies
  // within the new sort's range.
  ResetQueue();
  return 1;
}

int BrowseClass::ResetSort(bool force) { return SetSort(current_ == 0 ? 1 : current_, force); }

bool BrowseClass::ReplaceSort(std::string_view order, LocatorClass* locator) {
  if (current_ == 0) return false;
  std::vector<Field*> columns;
  bool descending = false;
  // Parsed into local variables first, so an order that cannot be read leaves the current sort
  // untouched.
  if (!view_->ParseOrder(order, columns, descending)) return false;
  // Only the first replacement saves the original. After several in a row, RestoreSort still
  // returns to the order set up at the start, not to the one before the last.
  if (!replaced_) {
    replaced_ = Current();
    replaced_free_ = Current().locator ? Current().locator->free_element() : nullptr;
  }
  Sort& s = Current();
  s.key = nullptr;
  s.columns = std::move(columns);
  s.descending = descending;
  s.step = nullptr;  // a step follows a key's free component only
  s.locator = locator;
  if (loaded_) ResetQueue();
  return true;
}

void BrowseClass::RestoreSort() {
  if (!replaced_ || current_ == 0) return;
  Current() = std::move(*replaced_);
  replaced_.reset();
  // The locator may have been pointed at another column in the meantime, as SetLocatorFromSort
  // does, so it gets its old field back.
  if (Current().locator && replaced_free_) Current().locator->Init(*replaced_free_);
  replaced_free_ = nullptr;
}

void BrowseClass::SetLocatorFromSort() {
  if (current_ == 0 || !Current().locator || Current().columns.empty()) return;
  Current().locator->Init(*Current().columns.front());
}

// --- loading ------------------------------------------------------------------------

void BrowseClass::SetLoadWhole(bool whole) {
  if (whole == load_whole_) return;
  load_whole_ = whole;
  if (loaded_) ResetQueue();
}

int BrowseClass::Fetch(FillDirection direction, size_t count) {
  // Appends rows until count is reached or the view ends. Reaching the end is no error: the caller
  // sees it as fewer rows than it asked for.
  while (fetched_.size() < count) {
    int level = direction == FillDirection::kForward ? view_->Next() : view_->Previous();
    if (level == kLevelNotify) break;
    if (level != kLevelBenign) return kLevelFatal;
    int verdict = ValidateRecord();
    // A filtered row does not count, so reading goes on to fill the page: 10 rows wanted with 3
    // filtered out on the way take 13 reads. A row out of range ends the reading instead.
    if (verdict == record::kFiltered) continue;
    if (verdict == record::kOutOfRange) break;
    SetQueueRecord();
    // The record image is what later reads start from; the queue image is what the list shows, so
    // Show need not read the table to rebuild it.
    fetched_.push_back(Entry{file_->buffer().Snapshot(), queue_->buffer().Snapshot()});
  }
  return kLevelBenign;
}

bool BrowseClass::ReadPage(FillDirection direction, size_t count, std::vector<Entry>& out) {
  // Rows come out in the order read, so a backward page starts with the row nearest the starting
  // point and its callers must reverse it.
  fetched_.clear();
  int level = Fetch(direction, count);
  out = std::move(fetched_);
  fetched_.clear();
  return level != kLevelFatal;
}

bool BrowseClass::InRange(const std::vector<Value>& record) const {
  // Tells whether a saved row still has the prefix of this load. Both sides are converted to the
  // column's form first, so that a mere difference in representation does not count. With no
  // prefix every row is in range.
  const auto& comps = sorts_[current_ - 1].columns;
  const auto& fields = file_->buffer().fields();
  for (size_t i = 0; i < prefix_.size(); ++i) {
    size_t at = std::find(fields.begin(), fields.end(), comps[i]) - fields.begin();
    if (at >= record.size()) return false;
    if (AsColumnOf(*comps[i], record[at], true) != AsColumnOf(*comps[i], prefix_[i], true)) return false;
  }
  return true;
}

void BrowseClass::Reload(const std::vector<Value>* anchor, bool inclusive, size_t keep_index) {
  if (!file_ || sorts_.empty()) return;
  if (current_ == 0) current_ = 1;
  ApplyOrder();
  // The prefix is fixed here for all paging and locating until the next load, so a limit field
  // that changes in between cannot mix two ranges in one page. Reset compares against the limits
  // saved next to it.
  prefix_ = PrefixValues();
  limits_at_load_ = LimitSnapshot();
  ApplyFilter();
  loaded_ = true;
  failed_ = false;
  // An anchor outside the new range would start the read among rows that do not belong to the
  // list, so the list then starts from its top.
  if (anchor && !InRange(*anchor)) anchor = nullptr;
  bool ok = anchor ? FillAround(anchor, inclusive, nullptr, keep_index) : FillStart(false);
  // Reading the first and last rows moves both the view and the buffer, so this has to come before
  // Show, which restores the highlighted row.
  if (ok && Current().step) SetStepLimits();
  if (!ok) {
    Fail();
    return;
  }
  Show(selected_);
}

bool BrowseClass::FillStart(bool from_end) {
  // The whole list is loaded by setting no limit to the count; reading then stops only at the end
  // of the rows.
  size_t count = load_whole_ ? std::numeric_limits<size_t>::max() : items_;
  SetPrefixIntoBuffer(prefix_);
  view_->Reset();
  std::vector<Entry> rows;
  if (!ReadPage(from_end ? FillDirection::kBackward : FillDirection::kForward, count, rows)) return false;
  // Read from the end backwards, so the rows are turned round into list order; the last one
  // becomes the highlighted row.
  if (from_end) std::reverse(rows.begin(), rows.end());
  page_ = std::move(rows);
  selected_ = page_.empty() ? 0 : (from_end ? page_.size() : 1);
  return true;
}

bool BrowseClass::FillAround(const std::vector<Value>* anchor, bool inclusive, const std::string* locate,
                             size_t keep_index) {
  size_t count = load_whole_ ? std::numeric_limits<size_t>::max() : items_;
  Record& rec = file_->buffer();
  // Sets the starting point, either from the search text or from a saved row. For a search, the
  // columns after the searched one are cleared so that values left in the buffer do not shift the
  // start. It may be needed twice, since reading moves the buffer.
  auto position = [&] {
    if (locate) {
      const auto& comps = Current().columns;
      SetPrefixIntoBuffer(prefix_);
      Field* free = Current().locator ? Current().locator->free_element() : nullptr;
      size_t at = prefix_.size();
      for (size_t i = prefix_.size(); i < comps.size(); ++i)
        if (comps[i] == free) at = i;
      if (!free && at < comps.size()) free = comps[at];
      if (free) free->SetText(*locate);
      for (size_t i = at + 1; i < comps.size(); ++i) comps[i]->Clear();
      view_->ResetFrom();
    } else {
      rec.Restore(*anchor);
      view_->ResetAt(inclusive);
    }
  };
  position();
  std::vector<Entry> forward, backward;
  if (!ReadPage(FillDirection::kForward, count, forward)) return false;
  // Rows before the found one: enough to keep it where it was in the page,
  // and to fill the page when the rows after it run out.
  size_t wanted = std::max(keep_index > 0 ? keep_index - 1 : 0, count - forward.size());
  // The cap leaves a place for the found row. With 10 rows a page, keep_index 4 and 10 rows ahead,
  // 3 are read before it and it stays fourth. With only 2 ahead, 8 are read before it and it
  // becomes ninth.
  if (!forward.empty() && !load_whole_) wanted = std::min(wanted, count - 1);
  if (wanted > 0) {
    if (!forward.empty()) {
      // Going back from the first row found, without that row itself, keeps it from appearing
      // twice.
      rec.Restore(forward.front().record);
      view_->ResetAt(false);
    } else {
      position();
    }
    if (!ReadPage(FillDirection::kBackward, wanted, backward)) return false;
  }
  // Surplus rows are cut at the end, never before the found row: 3 before and 10 after leave 7 of
  // the latter in a page of 10.
  if (!load_whole_ && backward.size() + forward.size() > count) forward.resize(count - backward.size());
  size_t before = backward.size();
  page_.assign(std::make_move_iterator(backward.rbegin()), std::make_move_iterator(backward.rend()));
  for (Entry& e : forward) page_.push_back(std::move(e));
  // The found row comes right after those read before it. With nothing ahead, as after deleting
  // the last row, the highlight goes to the last row left.
  selected_ = page_.empty() ? 0 : (forward.empty() ? page_.size() : before + 1);
  return true;
}

void BrowseClass::Fail() {
  page_.clear();
  selected_ = 0;
  failed_ = true;
  // The list shows no rows; the refusal stays in the status and goes to the
  // table's error handler, never passed over in silence.
  if (TableErrorHandler* handler = file_->errors_handler())
    handler->OnTableError(file_->buffer().table(), TableOperation::kNext, file_->status());
  // Kept across Show, so that the caller still finds the error in the status whatever the redraw
  // does to it.
  ErrorStatus saved = file_->status();
  Show(0);
  file_->status() = saved;
}

void BrowseClass::Show(size_t selected) {
  // Every change of page or highlight ends here. The buffer is set before the buttons and the
  // scroll thumb, because the thumb's position is worked out from the buffer.
  queue_->Free();
  for (const Entry& e : page_) {
    queue_->buffer().Restore(e.row);
    queue_->Add();
  }
  // A request beyond the page goes to its nearest row. The empty page is handled apart because
  // clamp needs a low end not above the high one.
  selected_ = page_.empty() ? 0 : std::clamp<size_t>(selected, 1, page_.size());
  Control& l = list();
  l.selected_row = selected_;
  // With page loading the queue is just the visible page, so it starts at row 1. With the whole
  // list loaded it scrolls only as far as needed: 10 rows visible from row 1 and row 15 selected
  // give a first row of 6.
  if (!load_whole_ || selected_ == 0) {
    l.first_row = 1;
  } else if (static_cast<int>(selected_) < l.first_row) {
    l.first_row = static_cast<int>(selected_);
  } else if (selected_ >= static_cast<size_t>(l.first_row) + items_) {
    l.first_row = static_cast<int>(selected_ - items_ + 1);
  }
  UpdateViewRecord();
  UpdateButtons();
  UpdateStep();
  window_.window().MarkChanged();
}

void BrowseClass::ScrollTop() {
  if (load_whole_) return Show(1);
  if (!FillStart(false)) return Fail();
  Show(selected_);
}

void BrowseClass::ScrollBottom() {
  if (load_whole_) return Show(page_.size());
  if (!FillStart(true)) return Fail();
  Show(selected_);
}

void BrowseClass::PageDown() {
  if (load_whole_) return Show(std::min(selected_ + items_, page_.size()));
  if (page_.empty()) return ScrollTop();
  file_->buffer().Restore(page_.back().record);
  view_->ResetAt(false);
  std::vector<Entry> more;
  if (!ReadPage(FillDirection::kForward, items_, more)) return Fail();
  if (more.empty()) return Show(page_.size());  // at the end: the last row
  // A short read keeps old rows to fill the page: with 10 rows a page and 3 new ones, the last 7
  // old rows stay above them. The highlight keeps its place in the page, not its record.
  size_t keep = std::min(page_.size(), items_ - more.size());
  page_.erase(page_.begin(), page_.end() - static_cast<std::ptrdiff_t>(keep));
  for (Entry& e : more) page_.push_back(std::move(e));
  Show(selected_);
}

void BrowseClass::PageUp() {
  if (load_whole_) return Show(selected_ > items_ ? selected_ - items_ : 1);
  if (page_.empty()) return ScrollTop();
  file_->buffer().Restore(page_.front().record);
  view_->ResetAt(false);
  std::vector<Entry> more;
  if (!ReadPage(FillDirection::kBackward, items_, more)) return Fail();
  if (more.empty()) return Show(1);  // at the start: the first row
  // The mirror of PageDown: the old rows kept are the first ones, and the new rows, read
  // backwards, are reversed before being put in front.
  size_t keep = std::min(page_.size(), items_ - more.size());
  page_.erase(page_.begin() + static_cast<std::ptrdiff_t>(keep), page_.end());
  std::vector<Entry> next(std::make_move_iterator(more.rbegin()), std::make_move_iterator(more.rend()));
  for (Entry& e : page_) next.push_back(std::move(e));
  page_ = std::move(next);
  Show(selected_);
}

void BrowseClass::ScrollDown() {
  // Inside the page only the highlight moves. On the last row one more is read and the top row is
  // dropped from a full page; when there is none, the highlight stays where it is.
  if (selected_ < page_.size() || load_whole_) return Show(std::min(selected_ + 1, page_.size()));
  if (page_.empty()) return;
  file_->buffer().Restore(page_.back().record);
  view_->ResetAt(false);
  std::vector<Entry> more;
  if (!ReadPage(FillDirection::kForward, 1, more)) return Fail();
  if (!more.empty()) {
    if (page_.size() >= items_) page_.erase(page_.begin());
    page_.push_back(std::move(more.front()));
  }
  Show(page_.size());
}

void BrowseClass::ScrollUp() {
  // Works as ScrollDown does in the other direction: a row is read only from the top of the page,
  // and a full page then loses its last row.
  if (selected_ > 1 || load_whole_) return Show(selected_ > 1 ? selected_ - 1 : 1);
  if (page_.empty()) return;
  file_->buffer().Restore(page_.front().record);
  view_->ResetAt(false);
  std::vector<Entry> more;
  if (!ReadPage(FillDirection::kBackward, 1, more)) return Fail();
  if (!more.empty()) {
    if (page_.size() >= items_) page_.pop_back();
    page_.insert(page_.begin(), std::move(more.front()));
  }
  Show(1);
}

void BrowseClass::Locate(std::string_view text) {
  if (!loaded_ || sorts_.empty()) return;
  std::string search(text);
  // An index of 1 puts the found row at the top, unless too few rows follow to fill the page.
  // Without an exact match the highlight lands where the text would stand in the order.
  if (!FillAround(nullptr, true, &search, 1)) return Fail();
  Show(selected_);
}

void BrowseClass::ResetQueue() {
  if (selected_ > 0 && selected_ <= page_.size()) {
    // A copy is needed, since Reload replaces page_ while still using the anchor.
    std::vector<Value> anchor = page_[selected_ - 1].record;
    Reload(&anchor, true, selected_);
  } else {
    Reload(nullptr, false, 1);
  }
}

void BrowseClass::Reset(bool force) {
  if (!file_ || sorts_.empty()) return;
  // Without force the list is read again only when a limit or reset field has changed since the
  // last load, so calling this often costs little.
  if (force || !loaded_) {
    ResetSort(true);
  } else if (ResetSort(false) == 0 && LimitSnapshot() != limits_at_load_) {
    ResetQueue();
  }
}

void BrowseClass::ResetFromAsk(uint8_t request, uint8_t response) {
  if (response == response::kCompleted) {
    // The buffer holds the row as stored (for a delete, the row that was):
    // the list shows it, or the row that follows it.
    std::vector<Value> anchor = file_->buffer().Snapshot();
    Reload(&anchor, true, selected_);
  } else {
    // The form or the priming for an insert has changed the buffer, so after a cancel the
    // highlighted row is read back into it.
    UpdateViewRecord();
  }
  window_.Reset(false);
}

// --- state -----------------------------------------------------------------------------

void BrowseClass::Select(size_t row) {
  if (row == 0 || row > page_.size()) return;
  Show(row);
}

int BrowseClass::UpdateViewRecord() {
  Record& rec = file_->buffer();
  if (selected_ == 0 || selected_ > page_.size()) {
    // No row: the buffer holds no row of the list, only its range values.
    rec.Clear();
    SetPrefixIntoBuffer(prefix_);
    return kLevelNotify;
  }
  const std::vector<Value>& row = page_[selected_ - 1].record;
  // The saved image supplies the key, then the row is read again so that the buffer has its
  // present contents. If that fails, the image is put back and kLevelNotify returned, on which Ask
  // gives up the action.
  rec.Restore(row);
  file_->TakeIdentityFromBuffer();
  if (file_->TryFetch(rec.primary_key()) != kLevelBenign) {
    rec.Restore(row);
    file_->TakeIdentityFromBuffer();
    return kLevelNotify;
  }
  return kLevelBenign;
}

void BrowseClass::TakeNewSelection() {
  size_t row = list().selected_row;
  if (row == 0 || row > page_.size()) return;
  // Choosing a row by hand ends the search being typed, so the next character starts a new one.
  if (current_ > 0 && Current().locator) Current().locator->Reset();
  Show(row);
  window_.Reset(false);
}

void BrowseClass::UpdateButtons() {
  Window& w = window_.window();
  // Insert is missing on purpose, as it needs no row. The buttons are set first because
  // ActionAvailable looks at their state when the popup items are enabled below.
  for (int id : {ChangeControl, DeleteControl, SelectControl}) {
    if (Control* c = w.Get(id)) c->SetDisabled(page_.empty());
  }
  popup_.SetItemEnable("Insert", ActionAvailable(request::kInsert));
  popup_.SetItemEnable("Change", ActionAvailable(request::kChange));
  popup_.SetItemEnable("Delete", ActionAvailable(request::kDelete));
  popup_.SetItemEnable("Select", ActionAvailable(request::kSelect));
}

Field* BrowseClass::FreeElement() const {
  if (current_ == 0) return nullptr;
  const Sort& s = sorts_[current_ - 1];
  // The locator's field comes first, otherwise the first column after the prefix. The result is
  // null when the prefix fixes every column.
  if (s.locator && s.locator->free_element()) return s.locator->free_element();
  size_t n = PrefixLength();
  return n < s.columns.size() ? s.columns[n] : nullptr;
}

void BrowseClass::SetStepLimits() {
  // Reads the first and last rows of the range to give the step its two ends. The prefix is set
  // again before the second read because the first one overwrote the buffer. With no rows, the old
  // limits stay.
  Field* free = FreeElement();
  if (!free) return;
  std::vector<Entry> first, last;
  SetPrefixIntoBuffer(prefix_);
  view_->Reset();
  if (!ReadPage(FillDirection::kForward, 1, first)) return;
  SetPrefixIntoBuffer(prefix_);
  view_->Reset();
  if (!ReadPage(FillDirection::kBackward, 1, last)) return;
  if (first.empty() || last.empty()) return;
  file_->buffer().Restore(first.front().record);
  Value low = free->ToValue();
  file_->buffer().Restore(last.front().record);
  Current().step->SetLimit(low, free->ToValue());
}

void BrowseClass::UpdateStep() {
  if (current_ == 0 || !Current().step) return;
  Field* free = FreeElement();
  // Takes the free column from the buffer, so the highlighted row must already be there. Without a
  // row or a free column the thumb goes to 0.
  int pos = selected_ == 0 || !free ? 0 : Current().step->GetPercentile(free->ToValue());
  list().numbered[prop::kVScrollPos] = std::to_string(pos);
}

// --- actions ------------------------------------------------------------------------------

void BrowseClass::AddPopupItem(std::string name, std::string_view text) {
  if (!popup_.initialized() || popup_.HasItem(name)) return;
  popup_.AddItem(std::move(name), std::string(text));
}

void BrowseClass::SetUpdateControls(std::string_view insert, std::string_view change,
                                    std::string_view remove) {
  Window& w = window_.window();
  // An empty label leaves the id at 0, which ActionAvailable reads as an action that is not
  // offered. The alerts below make the Insert and Delete keys arrive in TakeEvent as kAlertKey.
  InsertControl = insert.empty() ? 0 : window_.Feq(insert);
  ChangeControl = change.empty() ? 0 : window_.Feq(change);
  DeleteControl = remove.empty() ? 0 : window_.Feq(remove);
  if (InsertControl) {
    w.AddAlert(key::kInsert);
    AddPopupItem("Insert", kPopupInsertText);
  }
  if (ChangeControl) AddPopupItem("Change", kPopupChangeText);
  if (DeleteControl) {
    w.AddAlert(key::kDelete);
    AddPopupItem("Delete", kPopupDeleteText);
  }
  UpdateButtons();
}

void BrowseClass::SetSelectControl(std::string_view label, bool hide_unless_selecting) {
  SelectControl = window_.Feq(label);
  if (!SelectControl) return;
  if (hide_unless_selecting && window_.Request != request::kSelect)
    window_.window().Get(SelectControl)->SetHidden(true);
  AddPopupItem("Select", kPopupSelectText);
  UpdateButtons();
}

bool BrowseClass::ActionAvailable(uint8_t request) const {
  int id = 0;
  switch (request) {
    case request::kInsert:
      id = InsertControl;
      break;
    case request::kChange:
      id = ChangeControl;
      break;
    case request::kDelete:
      id = DeleteControl;
      break;
    case request::kSelect:
      id = SelectControl;
      break;
    default:
      return false;
  }
  const Window& w = window_.window();
  // Buttons, popup items, keys and double-clicks all pass this test, so disabling a button also
  // blocks the other ways to its action. All but insert need a highlighted row as well.
  const Control* c = id ? w.Get(id) : nullptr;
  if (!c || !w.Usable(*c)) return false;
  return request == request::kInsert || selected_ > 0;
}

uint8_t BrowseClass::Ask(uint8_t request) {
  if (request == request::kInsert) {
    PrimeRecord();
    file_->SetPrimed(true);  // the form keeps the primed row
  } else if (UpdateViewRecord() != kLevelBenign) {
    return response::kCancelled;
  }
  // Editing in place wins over a separate form when both are set; with neither, the request counts
  // as cancelled.
  uint8_t response = EIP            ? EIP->Run(request)
                     : AskProcedure ? window_.Run(AskProcedure, request)
                                    : response::kCancelled;
  file_->SetPrimed(false);
  ResetFromAsk(request, response);
  return response;
}

void BrowseClass::TakeSelect() {
  if (selected_ == 0) return;
  // Leaves the highlighted row in the table's buffer and marks the window as completed before it
  // closes.
  UpdateViewRecord();
  window_.Response = response::kCompleted;
  window_.window().Post(event::kCloseWindow);
}

void BrowseClass::TakeLocatorKey(char32_t c) {
  if (current_ == 0 || !Current().locator) return;
  LocatorClass& locator = *Current().locator;
  if (!locator.TakeKey(c)) return;
  std::string text = locator.search();
  Field* free = FreeElement();
  // Compares without regard to case, and against the buffer, so it tests whichever row Show
  // highlighted last.
  auto starts = [&] { return free && Upper(free->Text()).rfind(Upper(text), 0) == 0; };
  if (locator.steps() && selected_ > 0 && starts()) {
    // The highlighted row already starts with it: on to the next one that does.
    std::vector<Value> anchor = page_[selected_ - 1].record;
    if (!FillAround(&anchor, false, nullptr, selected_)) return Fail();
    Show(selected_);
    // If the next row no longer matches, the search below starts again from the top. With rows
    // Alba and Ana, typing A goes from Alba to Ana, and A again returns to Alba.
    if (starts()) return;
  }
  Locate(text);
}

void BrowseClass::TakeScroll(int event_id) {
  switch (event_id) {
    case event::kScrollUp:
      return ScrollUp();
    case event::kScrollDown:
      return ScrollDown();
    case event::kPageUp:
      return PageUp();
    case event::kPageDown:
      return PageDown();
    case event::kScrollTop:
      return ScrollTop();
    case event::kScrollBottom:
      return ScrollBottom();
    default:
      return;
  }
}

int BrowseClass::TakeEvent(const Event& e) {
  if (!file_ || sorts_.empty()) return kLevelBenign;
  // No rows are read for a window that is closing.
  if (e.id == event::kCloseWindow || e.id == event::kCloseDown) return kLevelBenign;
  // Loads the list at the first event that reaches it; once loaded, this does nothing.
  ResetSort(!loaded_);

  if (e.control == list_ && event::IsFieldEvent(e.id)) {
    switch (e.id) {
      case event::kNewSelection:
        TakeNewSelection();
        break;
      case event::kAccepted:  // a double-click or Enter on a row
        if (selected_ == 0) break;
        // In a window opened for selection a double-click picks the row; otherwise, or if Select
        // is not available, it opens the row for change.
        if (window_.Request == request::kSelect && ActionAvailable(request::kSelect))
          TakeSelect();
        else if (ActionAvailable(request::kChange))
          Ask(request::kChange);
        break;
      case event::kScrollUp:
      case event::kScrollDown:
      case event::kPageUp:
      case event::kPageDown:
      case event::kScrollTop:
      case event::kScrollBottom:
        TakeScroll(e.id);
        break;
      case event::kLocate:  // a character typed on the list
        TakeLocatorKey(static_cast<char32_t>(e.keycode));
        break;
      case event::kAlertKey:
        if (e.keycode == key::kInsert && ActionAvailable(request::kInsert)) Ask(request::kInsert);
        if (e.keycode == key::kDelete && ActionAvailable(request::kDelete)) Ask(request::kDelete);
        break;
      default:
        break;
    }
    return kLevelBenign;
  }
  if (e.id != event::kAccepted || e.control == 0) return kLevelBenign;

  uint8_t request = 0;
  std::string choice = popup_.Choice(e);
  // A button and its popup item lead to the same request. e.control is not 0 here, so a button
  // that was never set, with id 0, cannot match.
  if (choice == "Insert" || e.control == InsertControl) request = request::kInsert;
  if (choice == "Change" || e.control == ChangeControl) request = request::kChange;
  if (choice == "Delete" || e.control == DeleteControl) request = request::kDelete;
  if (choice == "Select" || e.control == SelectControl) request = request::kSelect;
  if (request != 0) {
    if (!ActionAvailable(request)) return kLevelBenign;
    if (request == request::kSelect)
      TakeSelect();
    else
      Ask(request);
    return kLevelBenign;
  }
  // Any other accepted control may be the locator's entry field, which then supplies the text to
  // search for.
  if (Current().locator && Current().locator->TakeAccepted(e.control)) Locate(Current().locator->search());
  return kLevelBenign;
}

}  // namespace koru

// An ordered, filtered view of one table, read page by page into the table's
// buffer. Pages are fetched by key position (keyset paging), so a page costs
// the same at the start and deep inside a large table.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/file_manager.h"

namespace koru {

class ViewManager {
 public:
  // Reads into `file`'s buffer; `file` must outlive the view.
  explicit ViewManager(FileManager& file);

  // The key that orders the view; the primary key breaks ties.
  void SetOrder(const Key& key, bool descending = false);
  // Orders by any fields of the table's buffer, then the primary key, all in
  // one direction; pages by position like a key order. A column that holds
  // NULL sorts as its empty value (blank text, 0, no date).
  void SetOrder(std::vector<Field*> columns, bool descending);
  // The same from order text: field names ("EMP:APELLIDO" or "APELLIDO"),
  // separated by commas, each with an optional leading "+" or "-". False,
  // with the order unchanged, when a name is not a field of the buffer or the
  // directions are mixed.
  bool SetOrder(std::string_view text);
  // Reads order text as SetOrder does, without applying it.
  bool ParseOrder(std::string_view text, std::vector<Field*>& columns, bool& descending) const;
  const std::vector<Field*>& order_columns() const { return order_columns_; }
  bool descending() const { return descending_; }
  // Keeps the rows whose first `components` key components equal the
  // buffer's values at the time of Reset().
  void SetRange(size_t components) { range_components_ = components; }
  // An SQL condition joined to the view's WHERE with AND; "" for none.
  void SetFilter(std::string sql) { filter_ = std::move(sql); }
  const std::string& filter() const { return filter_; }
  // A further test on each row read; a row for which it is false is skipped.
  void SetPredicate(std::function<bool()> predicate) { predicate_ = std::move(predicate); }
  // Rows fetched per round trip; 0 reads the whole view at once.
  void SetPageSize(size_t rows) { page_size_ = rows; }

  // Positions before the first row. Captures the range values.
  int Reset();
  // Positions so that Next() reads the first row whose order key is at or
  // after the buffer's key values (Previous() the last one before them).
  int ResetFrom();
  // Positions at the row whose order values (key components, then primary
  // key) the buffer holds: Next() reads the rows after it, and the row itself
  // first when `inclusive`; Previous() reads the rows before it. Captures the
  // range values like Reset().
  int ResetAt(bool inclusive);
  // Read the next or previous row into the buffer: kLevelBenign, kLevelNotify
  // at either end, kLevelFatal when the database refused (status() holds it).
  int Next();
  int Previous();

 private:
  enum class Direction { kNone, kForward, kBackward };
  int Read(bool forward);
  bool FetchPage(bool forward);
  std::string OrderExpression(const Field& f) const;
  // Whether the order compares the column through its empty value.
  bool Coalesced(const Field& f) const;
  std::string CoalescedParam(const Field& f, std::string placeholder) const;
  std::vector<Value> OrderValues() const;

  FileManager& file_;
  std::vector<Field*> order_columns_;  // the key's components, or the ordering columns
  bool descending_ = false;
  size_t range_components_ = 0;
  std::vector<Value> range_values_;
  std::string filter_;
  std::function<bool()> predicate_;
  size_t page_size_ = 64;

  std::vector<Field*> order_fields_;  // key components, then primary key
  std::vector<Value> position_;       // order values of the row last read
  bool anchor_inclusive_ = false;     // ResetAt: the anchor row itself is read first
  std::vector<Value> start_values_;   // ResetFrom: key values to start at
  Direction direction_ = Direction::kNone;
  std::deque<std::vector<Value>> page_;  // rows fetched, not yet read
  bool exhausted_ = false;               // the last fetch in this direction hit the end
  // The last page statement, kept prepared: reading the same kind of page
  // again (the top again, the next page after the next) only binds anew.
  CachedStatement statement_;
};

}  // namespace koru

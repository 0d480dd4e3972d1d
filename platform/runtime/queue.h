// The run-time's in-memory queue: rows are value snapshots of a buffer that
// the caller owns. Add copies the buffer into the queue, Get copies a row back
// into it. Positions are 1-based.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/runtime/error_status.h"
#include "platform/runtime/field.h"
#include "platform/runtime/value.h"

namespace koru {

// One key of a sort order: a field of the queue's buffer and its direction.
struct SortKey {
  const Field* field = nullptr;
  bool descending = false;
};
using SortOrder = std::vector<SortKey>;

class Queue {
 public:
  // `buffer` must outlive the queue. Naming a field that is not one of the
  // buffer's in a sort order or key is a programming error (std::logic_error).
  explicit Queue(FieldGroup& buffer) : buffer_(buffer) {}
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;

  // Appends a copy of the buffer; the new row becomes the current one.
  void Add();
  // Inserts a copy at `position`; 0 or a position past the end appends.
  void Add(size_t position);
  // Inserts a copy after the last row that does not sort after the buffer,
  // which keeps a queue sorted by `order` sorted and equal rows in arrival order.
  void AddSorted(const SortOrder& order);
  // Loads row `position` into the buffer; false with kEntryNotFound when the
  // position holds no row, leaving the buffer as it was.
  bool Get(size_t position);
  // Loads the first row whose `fields` equal the buffer's (text compared
  // without trailing blanks, numbers numerically). Uses a binary search when
  // the queue is known to be sorted on those fields.
  bool GetByKey(const std::vector<const Field*>& fields);
  // Writes the buffer over the current row; false with kEntryNotFound when
  // there is none (nothing read or added yet, or the row was deleted).
  bool Put();
  // Removes the current row; afterwards there is no current row.
  bool Delete();
  // Removes every row; the buffer keeps its values.
  void Free();
  // Stable sort by the keys of `order`, the first key first.
  void Sort(const SortOrder& order);

  size_t Records() const { return rows_.size(); }
  // The stored values of row `position` (1-based, in range), without
  // touching the buffer: what a list shows.
  const std::vector<Value>& RowValues(size_t position) const { return rows_.at(position - 1); }
  FieldGroup& buffer() const { return buffer_; }
  // Position of the current row; 0 when there is none.
  size_t Pointer() const { return current_; }
  // 0 after a successful operation, else kEntryNotFound.
  int error_code() const { return error_; }
  std::string_view error_text() const { return error_ ? "Entry Not Found" : ""; }

 private:
  using Row = std::vector<Value>;
  struct Key {
    size_t index;
    FieldType type;
    bool descending;
  };

  std::vector<Key> Resolve(const SortOrder& order) const;
  size_t IndexOf(const Field* field) const;
  // <0, 0, >0 as `a` sorts before, with or after `b` under `keys`.
  static int Compare(const Row& a, const Row& b, const std::vector<Key>& keys);
  bool Fail();
  void InsertAt(size_t index, bool keeps_order);

  FieldGroup& buffer_;
  std::vector<Row> rows_;
  size_t current_ = 0;
  int error_ = 0;
  // The keys the rows are known to be sorted by; empty when unknown.
  std::vector<Key> sorted_by_;
};

}  // namespace koru

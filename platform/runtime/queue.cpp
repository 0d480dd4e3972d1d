/*
 * Stores copies of the buffer's values as rows and tracks one current row, which adding and
 * reading set, writing needs, and deleting or sorting clears. Sort orders are first resolved from
 * field pointers to column indexes, and one comparison then serves sorting, insertion and lookup.
 * sorted_by_ ties these together: it records the order the rows are known to be in, so that
 * insertion and lookup can use a binary search, and a step that may break the order clears it.
 * Calls that return false change only the error code.
 */
#include "platform/runtime/queue.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/runtime/strings.h"

namespace koru {
namespace {

// The type of the field picks the comparison, not what the value holds: a number in a text field
// is compared as text.
int CompareValue(const Value& a, const Value& b, FieldType type) {
  if (type == FieldType::kCString || type == FieldType::kString) {
    // The holders live outside the lambda because the returned view may point into one of them and
    // must last until the compare.
    std::string a_text, b_text;
    auto view = [](const Value& v, std::string& holder) -> std::string_view {
      if (auto* s = std::get_if<std::string>(&v)) return *s;
      holder = ValueToText(v);
      return holder;
    };
    int c = TrimTrailing(view(a, a_text)).compare(TrimTrailing(view(b, b_text)));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  // Two integers stay integers, since a double cannot tell 9007199254740993 from 9007199254740992.
  // A mixed pair goes through double.
  if (auto* x = std::get_if<int64_t>(&a)) {
    if (auto* y = std::get_if<int64_t>(&b)) return *x < *y ? -1 : *x > *y ? 1 : 0;
  }
  double x = ValueToNumber(a), y = ValueToNumber(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

size_t Queue::IndexOf(const Field* field) const {
  const std::vector<Field*>& fields = buffer_.fields();
  auto it = std::find(fields.begin(), fields.end(), field);
  if (field == nullptr || it == fields.end())
    throw std::logic_error("queue key is not a field of the queue's buffer");
  return static_cast<size_t>(it - fields.begin());
}

std::vector<Queue::Key> Queue::Resolve(const SortOrder& order) const {
  std::vector<Key> keys;
  keys.reserve(order.size());
  // The braces evaluate left to right, so IndexOf throws on a null or foreign field before its
  // type is read.
  for (const SortKey& k : order) keys.push_back(Key{IndexOf(k.field), k.field->type(), k.descending});
  return keys;
}

int Queue::Compare(const Row& a, const Row& b, const std::vector<Key>& keys) {
  for (const Key& k : keys) {
    int c = CompareValue(a[k.index], b[k.index], k.type);
    if (c != 0) return k.descending ? -c : c;
  }
  return 0;
}

bool Queue::Fail() {
  error_ = kEntryNotFound;
  return false;
}

// `index` is 0-based and may equal the row count, which appends; inserting at index 2 makes
// position 3 current.
void Queue::InsertAt(size_t index, bool keeps_order) {
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(index), buffer_.Snapshot());
  current_ = index + 1;
  error_ = 0;
  if (!keeps_order) sorted_by_.clear();
}

void Queue::Add() { InsertAt(rows_.size(), false); }

void Queue::Add(size_t position) {
  if (position == 0 || position > rows_.size()) return Add();
  InsertAt(position - 1, false);
}

void Queue::AddSorted(const SortOrder& order) {
  std::vector<Key> keys = Resolve(order);
  Row probe = buffer_.Snapshot();
  auto same_keys = [](const Key& a, const Key& b) {
    return a.index == b.index && a.descending == b.descending;
  };
  // Rows sorted by (a, b, c) are also sorted by (a, b).
  bool sorted = rows_.empty() || (!keys.empty() && keys.size() <= sorted_by_.size() &&
                                  std::equal(keys.begin(), keys.end(), sorted_by_.begin(), same_keys));
  auto after = [&](const Row& p, const Row& r) { return Compare(p, r, keys) < 0; };
  size_t index;
  if (sorted) {
    // The search lands behind equal rows: with keys 10, 20, 20, 30 and a buffer of 20 the index is
    // 3, so the new row gets position 4.
    index = static_cast<size_t>(std::upper_bound(rows_.begin(), rows_.end(), probe, after) - rows_.begin());
  } else {
    // Unknown order: go in front of the first row that sorts after the buffer.
    index = static_cast<size_t>(
        std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return after(probe, r); }) -
        rows_.begin());
  }
  InsertAt(index, false);
  // InsertAt has just cleared the order, so it is set again, but only to the keys used here: rows
  // sorted by (a, b, c) that take a row by (a, b) count as sorted by (a, b) from then on.
  if (sorted) sorted_by_ = keys;
}

bool Queue::Get(size_t position) {
  if (position == 0 || position > rows_.size()) return Fail();
  buffer_.Restore(rows_[position - 1]);
  current_ = position;
  error_ = 0;
  return true;
}

bool Queue::GetByKey(const std::vector<const Field*>& fields) {
  std::vector<Key> keys;
  keys.reserve(fields.size());
  for (const Field* f : fields) keys.push_back(Key{IndexOf(f), f->type(), false});
  Row probe = buffer_.Snapshot();

  // A binary search is sound when the leading sort keys are exactly the
  // searched fields, in any order: equal keys then sit together.
  bool sorted =
      !keys.empty() && sorted_by_.size() >= keys.size() &&
      std::all_of(keys.begin(), keys.end(), [&](const Key& k) {
        return std::any_of(sorted_by_.begin(), sorted_by_.begin() + static_cast<std::ptrdiff_t>(keys.size()),
                           [&](const Key& s) { return s.index == k.index; });
      });
  size_t found = rows_.size();
  if (sorted) {
    // The search has to follow the stored key order and directions, not the caller's: if the rows
    // are sorted by b descending, then a, a search on (a, b) still compares b descending first.
    std::vector<Key> prefix(sorted_by_.begin(),
                            sorted_by_.begin() + static_cast<std::ptrdiff_t>(keys.size()));
    auto it = std::lower_bound(rows_.begin(), rows_.end(), probe,
                               [&](const Row& r, const Row& p) { return Compare(r, p, prefix) < 0; });
    // lower_bound stops at the first row not before the probe, which may be a later key, so
    // equality is tested separately.
    if (it != rows_.end() && Compare(*it, probe, prefix) == 0)
      found = static_cast<size_t>(it - rows_.begin());
  } else {
    for (size_t i = 0; i < rows_.size(); ++i) {
      if (Compare(rows_[i], probe, keys) == 0) {
        found = i;
        break;
      }
    }
  }
  if (found == rows_.size()) return Fail();
  buffer_.Restore(rows_[found]);
  current_ = found + 1;
  error_ = 0;
  return true;
}

bool Queue::Put() {
  if (current_ == 0) return Fail();
  size_t i = current_ - 1;
  rows_[i] = buffer_.Snapshot();
  // Writing back non-key fields keeps the order; a changed key may break it.
  if (!sorted_by_.empty()) {
    // The other rows have not changed, so checking both neighbours is enough. In 10, 20, 30,
    // turning 20 into 25 keeps the order; turning it into 35 leaves the row in place and clears
    // sorted_by_.
    bool in_order = (i == 0 || Compare(rows_[i - 1], rows_[i], sorted_by_) <= 0) &&
                    (i + 1 == rows_.size() || Compare(rows_[i], rows_[i + 1], sorted_by_) <= 0);
    if (!in_order) sorted_by_.clear();
  }
  error_ = 0;
  return true;
}

bool Queue::Delete() {
  if (current_ == 0) return Fail();
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(current_ - 1));
  // Without this, a later Put would overwrite the row that moved up into the gap. sorted_by_
  // stays, as removing a row cannot disorder the rest.
  current_ = 0;
  error_ = 0;
  return true;
}

void Queue::Free() {
  rows_.clear();
  current_ = 0;
  error_ = 0;
  sorted_by_.clear();
}

void Queue::Sort(const SortOrder& order) {
  std::vector<Key> keys = Resolve(order);
  std::stable_sort(rows_.begin(), rows_.end(),
                   [&](const Row& a, const Row& b) { return Compare(a, b, keys) < 0; });
  sorted_by_ = keys;
  // The old position may now hold a different row, so Put and Delete fail until a row is read or
  // added.
  current_ = 0;
  error_ = 0;
}

}  // namespace koru

// The idle prepared statements of one connection, kept by their text so that
// a window opened again binds anew instead of preparing anew. Bounded: past
// its capacity the statement used least recently is finalized. A statement
// lent out is not in the cache, so no two users ever share one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

namespace koru {

class Statement;

class StatementCache {
 public:
  static constexpr size_t kDefaultCapacity = 128;
  explicit StatementCache(size_t capacity = kDefaultCapacity) : capacity_(capacity) {}
  ~StatementCache();
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // The idle statement of this text, taken out of the cache; nullptr when
  // there is none (never prepared, lent out, or evicted).
  std::unique_ptr<Statement> Take(const std::string& sql);
  // Puts a statement back, reset. When one of the same text is already idle
  // (two users had it at once) the one given back is finalized.
  void Give(const std::string& sql, std::unique_ptr<Statement> statement);
  // Finalizes every idle statement.
  void Clear();

  size_t size() const { return by_text_.size(); }
  uint64_t hits() const { return hits_; }
  uint64_t misses() const { return misses_; }
  uint64_t evictions() const { return evictions_; }

 private:
  struct Entry {
    std::string sql;
    std::unique_ptr<Statement> statement;
  };
  size_t capacity_;
  std::list<Entry> recent_;  // most recently given back first
  std::unordered_map<std::string, std::list<Entry>::iterator> by_text_;
  uint64_t hits_ = 0, misses_ = 0, evictions_ = 0;
};

}  // namespace koru

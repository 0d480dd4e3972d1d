/*
 * Keeps idle prepared statements in a list ordered by return, with a map from SQL text to list
 * position; Take removes from both and Give adds to both.
 */
#include "platform/sql/statement_cache.h"

#include "platform/sql/connection.h"

namespace koru {

StatementCache::~StatementCache() = default;

std::unique_ptr<Statement> StatementCache::Take(const std::string& sql) {
  auto it = by_text_.find(sql);
  if (it == by_text_.end()) {
    ++misses_;
    return nullptr;
  }
  ++hits_;
  std::unique_ptr<Statement> out = std::move(it->second->statement);
  recent_.erase(it->second);
  by_text_.erase(it);
  return out;
}

void StatementCache::Give(const std::string& sql, std::unique_ptr<Statement> statement) {
  if (!statement) return;
  statement->Reset();  // an idle statement holds no read open
  if (capacity_ == 0 || by_text_.contains(sql)) return;
  recent_.push_front(Entry{sql, std::move(statement)});
  by_text_.emplace(sql, recent_.begin());
  // The map entry is erased first, because its key is read from the list entry that pop_back
  // destroys.
  while (by_text_.size() > capacity_) {
    by_text_.erase(recent_.back().sql);
    recent_.pop_back();
    ++evictions_;
  }
}

void StatementCache::Clear() {
  by_text_.clear();
  recent_.clear();
}

}  // namespace koru

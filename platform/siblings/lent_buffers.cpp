/*
 * Holds an entry for each record buffer on loan, tagged with a thread number and an upper-case
 * label; the Loan that Lend hands out erases its entry by id when it ends.
 */
#include "platform/siblings/lent_buffers.h"

#include <algorithm>

#include "platform/runtime/session.h"
#include "platform/runtime/strings.h"

namespace koru {

LentBuffers::Loan::Loan(Loan&& other) noexcept : owner_(other.owner_), id_(other.id_) {
  other.owner_ = nullptr;
}

// The loan held so far is returned before the other is taken over, and emptying the source keeps
// an entry from being returned twice.
LentBuffers::Loan& LentBuffers::Loan::operator=(Loan&& other) noexcept {
  if (this != &other) {
    if (owner_) owner_->Return(id_);
    owner_ = other.owner_;
    id_ = other.id_;
    other.owner_ = nullptr;
  }
  return *this;
}

LentBuffers::Loan::~Loan() {
  if (owner_) owner_->Return(id_);
}

LentBuffers::Loan LentBuffers::Lend(const ThreadContext& thread, Record& buffer) {
  uint64_t id = next_id_++;
  entries_.push_back({id, thread.number(), Upper(buffer.prefix()), &buffer});
  return Loan(this, id);
}

Record* LentBuffers::Find(const ThreadContext& thread, std::string_view label) const {
  std::string wanted = Upper(label);
  // Searching from the back finds the newest loan of a label first.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (it->thread == thread.number() && it->label == wanted) return it->buffer;
  return nullptr;
}

void LentBuffers::Return(uint64_t id) {
  entries_.erase(
      std::remove_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; }),
      entries_.end());
}

}  // namespace koru

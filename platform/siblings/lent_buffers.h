// The record buffers that a procedure lends to the selection lists it opens
// on its own thread: a list opened by name finds its table's buffer here, so
// the row the clerk picks lands in the caller's buffer, as if both shared the
// thread's file buffers. Used under the module lock only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/record.h"

namespace koru {

class ThreadContext;

class LentBuffers {
 public:
  // Returns the buffer when it goes out of scope. Movable, not copyable.
  class Loan {
   public:
    Loan() = default;
    Loan(Loan&& other) noexcept;
    Loan& operator=(Loan&& other) noexcept;
    Loan(const Loan&) = delete;
    Loan& operator=(const Loan&) = delete;
    ~Loan();

   private:
    friend class LentBuffers;
    Loan(LentBuffers* owner, uint64_t id) : owner_(owner), id_(id) {}
    LentBuffers* owner_ = nullptr;
    uint64_t id_ = 0;
  };

  LentBuffers() = default;
  LentBuffers(const LentBuffers&) = delete;
  LentBuffers& operator=(const LentBuffers&) = delete;

  // Lends `buffer` under its label ("NVN", "A_NVN") on `thread` until the
  // loan ends. A later loan of the same label on the same thread hides it.
  [[nodiscard]] Loan Lend(const ThreadContext& thread, Record& buffer);
  // The newest buffer lent under `label` (case-insensitive) on `thread`;
  // nullptr when none is.
  Record* Find(const ThreadContext& thread, std::string_view label) const;

 private:
  struct Entry {
    uint64_t id;
    int thread;
    std::string label;  // upper case
    Record* buffer;
  };
  void Return(uint64_t id);

  std::vector<Entry> entries_;
  uint64_t next_id_ = 1;
};

}  // namespace koru

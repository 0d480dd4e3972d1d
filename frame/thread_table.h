// A table as a procedure sees it on its thread: the record buffer that its
// caller lent for the table (so rows pass both ways, as the suite's shared
// buffers do), or a buffer of its own when none was lent, with a table
// manager over it. Lend() lends the buffer in turn to the procedures that
// this one opens on the same thread. OwnTable is a table over a buffer that
// is only ever the procedure's own.
#pragma once

#include <optional>

#include "frame/module.h"
#include "platform/data/file_manager.h"
#include "platform/data/relation_manager.h"

namespace koru {

template <typename R>
class ThreadTable {
 public:
  // `label` names a second buffer of the table ("A_NVN"); by default the
  // buffer is labelled as its table.
  template <typename... Label>
  ThreadTable(Module& module, ThreadContext& thread, Connection& conn, Label... label)
      : module_(module),
        thread_(thread),
        own_(label...),
        buffer_(LentOrOwn(module, thread, own_)),
        file_(conn, buffer_, thread.errors()),
        relation_(file_, {}) {
    file_.SetErrors(module.table_errors());
  }
  ThreadTable(const ThreadTable&) = delete;
  ThreadTable& operator=(const ThreadTable&) = delete;

  R& buffer() { return buffer_; }
  FileManager& file() { return file_; }
  RelationManager& relation() { return relation_; }
  // Whether the buffer is the caller's.
  bool borrowed() const { return &buffer_ != &own_; }
  // Lends the buffer to the procedures opened on this thread until the
  // table ends (or Unlend).
  void Lend() { loan_.emplace(module_.siblings().buffers().Lend(thread_, buffer_)); }
  void Unlend() { loan_.reset(); }

 private:
  static R& LentOrOwn(Module& module, ThreadContext& thread, R& own) {
    if (Record* lent = module.siblings().buffers().Find(thread, own.prefix())) {
      if (auto* typed = dynamic_cast<R*>(lent)) return *typed;
    }
    return own;
  }

  Module& module_;
  ThreadContext& thread_;
  R own_;
  R& buffer_;
  FileManager file_;
  RelationManager relation_;
  std::optional<LentBuffers::Loan> loan_;
};

// A table read only by one procedure, over a buffer of its own that is never
// lent, so that the caller's rows in the thread's lent buffers stay as they
// were.
template <typename R>
class OwnTable {
 public:
  OwnTable(Module& module, ThreadContext& thread, Connection& conn) : file_(conn, buffer_, thread.errors()) {
    file_.SetErrors(module.table_errors());
  }
  OwnTable(const OwnTable&) = delete;
  OwnTable& operator=(const OwnTable&) = delete;

  R& buffer() { return buffer_; }
  FileManager& file() { return file_; }

 private:
  R buffer_;
  FileManager file_;
};

}  // namespace koru

// A table as a procedure sees it on its thread: the record buffer that its
// caller lent for the table (so rows pass both ways, as the suite's shared
// buffers do), or a buffer of its own when none was lent, with a table
// manager over it. Lend() lends the buffer in turn to the procedures that
// this one opens on the same thread. OwnTable is a table over a buffer that
// is only ever the procedure's own.
//
// A procedure declares each of its tables once, as a member registered with
// its TableSet together with how the window uses it: opened through its
// relation manager, opened as a used file, lent to the procedures it opens.
// The set then opens, lends and closes them all in declaration order.
#pragma once

#include <initializer_list>
#include <optional>
#include <vector>

#include "frame/module.h"
#include "platform/data/file_manager.h"
#include "platform/data/relation_manager.h"

namespace koru {

// How a window uses a table of its TableSet; the flags combine.
enum TableUse : unsigned {
  kTableBuffer = 0,    // only its buffer (and manager) is used; nothing is opened
  kTableRelation = 1,  // opened through its relation manager, closed when the window ends
  kTableFile = 2,      // opened as a used file, closed when the window ends
  kTableLent = 4,      // its buffer is lent to the procedures the window opens
};

class TableSet;

// The part of a table its set needs, whatever the record type.
class RegisteredTable {
 public:
  virtual ~RegisteredTable() = default;
  virtual FileManager& file() = 0;
  virtual RelationManager& relation() = 0;
  virtual void Lend() = 0;
  unsigned use() const { return use_; }

 protected:
  RegisteredTable() = default;
  void Register(TableSet& set, unsigned use);
  // The table managers of `children`, for a relation manager.
  static std::vector<FileManager*> ChildFiles(std::initializer_list<RegisteredTable*> children) {
    std::vector<FileManager*> files;
    for (RegisteredTable* child : children) files.push_back(&child->file());
    return files;
  }

 private:
  unsigned use_ = kTableBuffer;
};

// The tables of one procedure, each registered by its declaration.
class TableSet {
 public:
  TableSet(Module& module, ThreadContext& thread, Connection& conn)
      : module_(module), thread_(thread), conn_(conn) {}
  TableSet(const TableSet&) = delete;
  TableSet& operator=(const TableSet&) = delete;

  Module& module() { return module_; }
  ThreadContext& thread() { return thread_; }
  Connection& connection() { return conn_; }

  // Opens the relations, then the used files, each in declaration order, and
  // lends the buffers marked lent. On a failure the tables opened so far are
  // closed again and the failing level is returned.
  int Open();
  // Closes what Open opened, files first, then relations in reverse order.
  // The window closes its set when it ends, while the tables still live.
  void Close();
  bool opened() const { return opened_; }

 private:
  friend class RegisteredTable;
  Module& module_;
  ThreadContext& thread_;
  Connection& conn_;
  std::vector<RegisteredTable*> tables_;
  std::vector<RelationManager*> open_relations_;
  std::vector<FileManager*> open_files_;
  bool opened_ = false;
};

inline void RegisteredTable::Register(TableSet& set, unsigned use) {
  use_ = use;
  set.tables_.push_back(this);
}

inline int TableSet::Open() {
  for (RegisteredTable* t : tables_) {
    if (!(t->use() & kTableRelation)) continue;
    int level = t->relation().Open();
    if (level != kLevelBenign) {
      Close();
      return level;
    }
    open_relations_.push_back(&t->relation());
  }
  for (RegisteredTable* t : tables_) {
    if (!(t->use() & kTableFile)) continue;
    int level = t->file().Open();
    if (level != kLevelBenign) {
      Close();
      return level;
    }
    open_files_.push_back(&t->file());
  }
  for (RegisteredTable* t : tables_)
    if (t->use() & kTableLent) t->Lend();
  opened_ = true;
  return kLevelBenign;
}

inline void TableSet::Close() {
  for (FileManager* f : open_files_) f->Close();
  open_files_.clear();
  for (auto r = open_relations_.rbegin(); r != open_relations_.rend(); ++r) (*r)->Close();
  open_relations_.clear();
  opened_ = false;
}

template <typename R>
class ThreadTable final : public RegisteredTable {
 public:
  // A table of `set`, used as `use` says (TableUse flags). `children` are
  // tables of the same set that its relation manager opens and closes with it.
  template <typename... Label>
  explicit ThreadTable(TableSet& set, unsigned use = kTableRelation,
                       std::initializer_list<RegisteredTable*> children = {}, Label... label)
      : module_(set.module()),
        thread_(set.thread()),
        own_(label...),
        buffer_(LentOrOwn(set.module(), set.thread(), own_)),
        file_(set.connection(), buffer_, set.thread().errors()),
        relation_(file_, ChildFiles(children)) {
    file_.SetErrors(set.module().table_errors());
    Register(set, use);
  }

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
  FileManager& file() override { return file_; }
  RelationManager& relation() override { return relation_; }
  // Whether the buffer is the caller's.
  bool borrowed() const { return &buffer_ != &own_; }
  // Lends the buffer to the procedures opened on this thread until the
  // table ends (or Unlend).
  void Lend() override { loan_.emplace(module_.siblings().buffers().Lend(thread_, buffer_)); }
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

// A table over a buffer of its own, never the one a caller lent, so that the
// caller's rows in the thread's lent buffers stay as they were. Marked lent,
// its own buffer is lent in turn to the procedures this one opens.
template <typename R>
class OwnTable final : public RegisteredTable {
 public:
  // A table of `set`, opened as a used file unless `use` says otherwise;
  // `children` as for ThreadTable.
  explicit OwnTable(TableSet& set, unsigned use = kTableFile,
                    std::initializer_list<RegisteredTable*> children = {})
      : module_(&set.module()),
        thread_(&set.thread()),
        file_(set.connection(), buffer_, set.thread().errors()),
        relation_(file_, ChildFiles(children)) {
    file_.SetErrors(set.module().table_errors());
    Register(set, use);
  }
  OwnTable(Module& module, ThreadContext& thread, Connection& conn)
      : file_(conn, buffer_, thread.errors()), relation_(file_, {}) {
    file_.SetErrors(module.table_errors());
  }
  OwnTable(const OwnTable&) = delete;
  OwnTable& operator=(const OwnTable&) = delete;

  R& buffer() { return buffer_; }
  FileManager& file() override { return file_; }
  RelationManager& relation() override { return relation_; }
  void Lend() override {
    if (module_ && thread_) loan_.emplace(module_->siblings().buffers().Lend(*thread_, buffer_));
  }

 private:
  Module* module_ = nullptr;
  ThreadContext* thread_ = nullptr;
  R buffer_;
  FileManager file_;
  RelationManager relation_;
  std::optional<LentBuffers::Loan> loan_;
};

}  // namespace koru

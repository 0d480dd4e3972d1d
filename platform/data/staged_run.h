// A batch run's rows, held in a temporary table of the run's own connection
// while the run reads and yields, and published to the real table in one
// short transaction at the end: the run writes all its rows or none, and never
// holds a write lock or meets "database is locked" while its list is open.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/record.h"
#include "platform/runtime/error_status.h"
#include "platform/sql/connection.h"

namespace koru {

enum class StageResult {
  kStaged,   // the row is in the staging table and counts
  kRefused,  // a number is NaN or infinite (status kInvalidValue); not staged
  kFailed,   // the database refused (status kFileSystemError); not staged
};

enum class PublishResult {
  kPublished,
  kBatchNotEmpty,  // the target batch already holds rows; nothing written
  kFailed,         // refused or failed; the transaction was rolled back
};

// The rows of one record's table staged by one run. The staging table has the
// table's columns; an auto-number column carries the staging order there, and
// the target table numbers the rows itself when they are published, so two
// runs never collide on a row number. The destructor (or Discard) drops the
// staging table: a run that is cancelled, refused or stopped publishes nothing,
// and a closed connection takes its temporary tables with it.
class StagedRun {
 public:
  // `conn`, `buffer` and `status` must outlive the run.
  StagedRun(Connection& conn, Record& buffer, ErrorStatus& status);
  ~StagedRun();
  StagedRun(const StagedRun&) = delete;
  StagedRun& operator=(const StagedRun&) = delete;

  // Creates the empty staging table and its insert. False, with status set.
  bool Open();
  // Stages the buffer's values as one row. A column whose field holds the
  // same value as in the row staged before keeps its binding.
  StageResult Add();
  // Rows staged and not yet published.
  int64_t staged() const { return staged_; }
  // The error of the last operation that failed.
  const ErrorStatus& status() const { return status_; }

  // Publishes when no row of the target table matches `batch` (each field's
  // column and value, checked inside the transaction under a lock of the
  // batch), then adds `control`, checked. Two runs on one batch: one
  // publishes, the other gets kBatchNotEmpty.
  PublishResult PublishIntoEmptyBatch(const std::vector<const Field*>& batch, Record& control);
  // Publishes the staged rows alone, with no check of what the table holds.
  PublishResult PublishRows();
  // Drops the staged rows; the run can no longer publish.
  void Discard();

 private:
  PublishResult Publish(const std::vector<const Field*>* batch, Record* control);
  bool CheckOpen();
  void SetError(const SqlError& error);
  // Binds the columns whose fields changed since the last row bound.
  void BindChanged();

  Connection& conn_;
  Record& buffer_;
  ErrorStatus& status_;
  std::string stage_table_;
  std::unique_ptr<Statement> insert_;
  Field* order_field_ = nullptr;   // the auto-number column, if any
  std::vector<bool> key_columns_;  // per field: a component of some key
  std::vector<Value> bound_;       // per field: the value it had when bound
  bool bound_valid_ = false;       // whether bound_ is what the insert holds
  int64_t staged_ = 0;
  bool open_ = false;
};

// One column of the rows that `condition` selects multiplied by `factor`:
// "UPDATE table SET column = column * factor WHERE condition", the factor
// bound. The condition is SQL text the module built from formatted literals.
struct ColumnScaling {
  std::string table;
  std::string column;
  double factor = 1;
  std::string condition;
};

// Runs `scaling` and adds `control` in one transaction: both or neither. A
// factor that is NaN or infinite is refused (status kInvalidValue).
PublishResult PublishScaling(Connection& conn, const ColumnScaling& scaling, Record& control,
                             ErrorStatus& status);

// Whether every REAL and DECIMAL value of the record is a finite number.
bool AllNumbersFinite(const Record& record, std::string* offending_field = nullptr);

}  // namespace koru

// The table manager of one table on one thread: reads and writes the record
// buffer through prepared statements on the thread's connection, and runs
// pass-through SQL whose rows it reads into the buffer by column position.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/record.h"
#include "platform/runtime/error_status.h"
#include "platform/runtime/levels.h"
#include "platform/sql/connection.h"

namespace koru {

class FileManager {
 public:
  // The buffer, connection and status must outlive the manager.
  FileManager(Connection& conn, Record& buffer, ErrorStatus& status);
  ~FileManager();
  FileManager(const FileManager&) = delete;
  FileManager& operator=(const FileManager&) = delete;

  Record& buffer() { return buffer_; }
  Connection& connection() { return conn_; }
  ErrorStatus& status() { return status_; }
  // The handler that errors are reported to; nullptr reports to nobody.
  void SetErrors(TableErrorHandler* handler) { handler_ = handler; }
  TableErrorHandler* errors_handler() const { return handler_; }
  bool is_open() const { return open_count_ > 0; }
  // Marks the buffer as prepared for a new row by the caller of a form (a
  // browse sets its range values), so that the form keeps what was primed.
  void SetPrimed(bool primed) { primed_ = primed; }
  bool primed() const { return primed_; }

  // Open and Close nest: the table stays open until every Open is closed.
  int Open();
  int Close();
  // Reads the first row, in key order, whose key components equal the
  // buffer's. kLevelNotify when there is none; Fetch also reports that.
  int Fetch(const Key& key);
  int TryFetch(const Key& key);
  // Adds the buffer as a new row; an auto-number key at 0 gets its number.
  int Insert();
  int TryInsert();
  // Writes the buffer over the row last read or added (by its primary key as
  // it was then), or over the buffer's own primary key when none was read.
  int Update();
  int TryUpdate();
  int Delete();
  int TryDelete();

  // Pass-through SQL: runs the statement text as it stands. False, with the
  // error in status() (code 90 and the driver's text), when it is refused.
  // `long_read`: a query of many rows (a report), read a few hundred rows at
  // a time so that the client never holds them all.
  bool SetSql(std::string_view sql, bool long_read = false);
  // Pass-through SQL whose result columns are `columns`, fields of the
  // buffer, in order: a query of the few columns its reader uses. Next()
  // sets only those fields; the primary key must be among them.
  bool SetSql(std::string_view sql, std::vector<Field*> columns);
  // Reads the next row of the pass-through result into the buffer by column
  // position. kLevelNotify (status 33) when there are no more rows.
  int Next();
  // Ends the pass-through result before its last row, so that the statement
  // holds no read of the database open (a caller that wants the first row).
  // The columns of the row Next() last read, by position, those past the
  // buffer's fields included (a read that joins other tables).
  int ColumnCount() const { return pass_through_ ? pass_through_->ColumnCount() : 0; }
  Value Column(int column) const { return pass_through_ ? pass_through_->Column(column) : Value{}; }
  void EndSql() {
    pass_through_.GiveBack();
    pass_through_pending_ = Statement::Step::kDone;
  }

  // Remembers the buffer's primary key as the identity of the current row;
  // used by views after they read a row.
  void TakeIdentityFromBuffer();

 private:
  int Report(TableOperation op, bool report);
  // The manager's statement of this text, lent by the connection's cache
  // until the table closes.
  Statement* Prepared(const std::string& sql);
  std::vector<Value> PrimaryKeyValues() const;
  int DoFetch(const Key& key, bool report);
  int DoInsert(bool report);
  int DoUpdate(bool report);
  int DoDelete(bool report);
  void SetDriverError(const SqlError& e);

  Connection& conn_;
  Record& buffer_;
  ErrorStatus& status_;
  TableErrorHandler* handler_ = nullptr;
  int open_count_ = 0;
  bool primed_ = false;
  std::map<std::string, CachedStatement> statements_;
  std::vector<Value> identity_;
  CachedStatement pass_through_;
  std::vector<Field*> pass_through_columns_;  // empty: the buffer's fields by position
  Statement::Step pass_through_pending_ = Statement::Step::kDone;
  bool pass_through_read_ = false;
};

// The SELECT column list of a record ("A, B, C").
std::string ColumnList(const Record& record);
// WHERE text comparing `fields` with numbered parameters from `first_param`;
// date and time columns compare NULL-safely.
std::string EqualityCondition(const Connection& conn, const std::vector<Field*>& fields, int first_param);

}  // namespace koru

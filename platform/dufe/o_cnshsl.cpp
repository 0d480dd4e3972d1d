/*
 * Lets the database sort an employee's salary rows and return just the first. The reader prepares
 * its statement on the first Load and rebinds it for later employees; O_CNSHSL uses a reader for
 * one call.
 */
#include "platform/dufe/o_cnshsl.h"

#include "platform/data/column_codec.h"
#include "platform/data/file_manager.h"
#include "platform/dufe/sql_rows.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/strings.h"

namespace koru {

uint8_t O_CNSHSL(Connection& conn, const model::EMP& emp, int32_t as_of, model::HSL& hsl,
                 ErrorStatus& status) {
  SalaryHistoryReader reader(conn, as_of);
  return reader.Load(emp, hsl, status);
}

uint8_t SalaryHistoryReader::Load(const model::EMP& emp, model::HSL& hsl, ErrorStatus& status) {
  hsl.Clear();
  // The text depends on as_of_, which is fixed for the reader's life, so one statement fits each
  // employee.
  if (!stmt_) {
    std::string sql = "SELECT " + ColumnList(hsl) + " FROM HSL WHERE EMPLEADO = " + conn_.Placeholder(1);
    // Placeholder 2 exists only under this condition, so the Bind below must test the same one.
    if (as_of_ > 0) sql += " AND (F_SALARIO IS NULL OR F_SALARIO <= " + conn_.Placeholder(2) + ")";
    // The CASE puts undated rows last whatever the engine's own NULL order. With dates January,
    // June and NULL and an as_of_ in March, June is filtered out and January wins.
    sql +=
        " ORDER BY CASE WHEN F_SALARIO IS NULL THEN 0 ELSE 1 END DESC, F_SALARIO DESC, CNSHSL DESC LIMIT 1";
    stmt_ = conn_.Prepare(sql);
    if (!stmt_) {
      status.Set(kFileSystemError, conn_.error().code, conn_.error().message);
      return 1;
    }
  }
  stmt_->Reset();
  stmt_->Bind(1, Value{Clip(emp.EMPLEADO.value())});
  if (as_of_ > 0) stmt_->Bind(2, Value{IsoDate(as_of_)});
  switch (stmt_->Next()) {
    case Statement::Step::kRow:
      ReadRow(*stmt_, hsl);
      stmt_->Reset();  // the read ends here: no snapshot stays open
      status.Clear();
      return 0;
    case Statement::Step::kDone:
      stmt_->Reset();
      status.Clear();
      break;
    case Statement::Step::kError:
      status.Set(kFileSystemError, stmt_->error().code, stmt_->error().message);
      // The error is copied before the statement holding it is dropped; the next Load then
      // prepares a new one.
      stmt_.reset();
      break;
  }
  hsl.Clear();
  return 1;
}

}  // namespace koru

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
  return reader.Read(emp, hsl, status);
}

uint8_t SalaryHistoryReader::Read(const model::EMP& emp, model::HSL& hsl, ErrorStatus& status) {
  hsl.Clear();
  if (!statement_) {
    std::string sql = "SELECT " + ColumnList(hsl) + " FROM HSL WHERE EMPLEADO = " + conn_.Placeholder(1);
    if (as_of_ > 0) sql += " AND (F_SALARIO IS NULL OR F_SALARIO <= " + conn_.Placeholder(2) + ")";
    sql +=
        " ORDER BY CASE WHEN F_SALARIO IS NULL THEN 0 ELSE 1 END DESC, F_SALARIO DESC, CNSHSL DESC LIMIT 1";
    statement_ = conn_.Prepare(sql);
    if (!statement_) {
      status.Set(kFileSystemError, conn_.error().code, conn_.error().message);
      return 1;
    }
  }
  statement_->Bind(1, Value{Clip(emp.EMPLEADO.value())});
  if (as_of_ > 0) statement_->Bind(2, Value{IsoDate(as_of_)});
  bool found = false;
  bool ok = true;
  for (bool more = true; more;) {
    switch (statement_->Next()) {
      case Statement::Step::kRow:
        ReadRow(*statement_, hsl);
        found = true;
        break;
      case Statement::Step::kDone:
        status.Clear();
        more = false;
        break;
      case Statement::Step::kError:
        status.Set(kFileSystemError, statement_->error().code, statement_->error().message);
        ok = false;
        more = false;
        break;
    }
  }
  statement_->Reset();
  if (ok && found) return 0;
  hsl.Clear();
  return 1;
}

}  // namespace koru

#include "platform/dufe/o_cnshsl.h"

#include "platform/data/column_codec.h"
#include "platform/data/file_manager.h"
#include "platform/dufe/sql_rows.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/strings.h"

namespace koru {

uint8_t O_CNSHSL(Connection& conn, const model::EMP& emp, int32_t as_of, model::HSL& hsl,
                 ErrorStatus& status) {
  hsl.Clear();
  std::vector<Value> values{Value{Clip(emp.EMPLEADO.value())}};
  std::string sql = "SELECT " + ColumnList(hsl) + " FROM HSL WHERE EMPLEADO = " + conn.Placeholder(1);
  if (as_of > 0) {
    sql += " AND (F_SALARIO IS NULL OR F_SALARIO <= " + conn.Placeholder(2) + ")";
    values.push_back(Value{IsoDate(as_of)});
  }
  sql += " ORDER BY CASE WHEN F_SALARIO IS NULL THEN 0 ELSE 1 END DESC, F_SALARIO DESC, CNSHSL DESC LIMIT 1";
  bool found = false;
  bool ok = ForEachRow(
      conn, sql, values,
      [&](const Statement& row) {
        ReadRow(row, hsl);
        found = true;
      },
      status);
  if (ok && found) return 0;
  hsl.Clear();
  return 1;
}

}  // namespace koru

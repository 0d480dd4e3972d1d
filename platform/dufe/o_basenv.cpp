/*
 * Adds up one employee's MLQ movement for the payroll period with a single parameterised query,
 * the grouping's concepts coming from a subquery on CAD.
 */
#include "platform/dufe/o_basenv.h"

#include "platform/dufe/sql_rows.h"
#include "platform/runtime/strings.h"

namespace koru {

double O_BASENV(Connection& conn, const model::GLO& glo, std::string_view grouping, std::string_view employee,
                uint8_t what, ErrorStatus& status) {
  status.Clear();
  // Status is already cleared here, so a 0 for blank arguments carries no error from an earlier
  // call.
  if (Blank(grouping) || Blank(employee)) return 0;
  auto p = [&](int i) { return conn.Placeholder(i); };
  // Any value of `what` other than kBaseHours sums VALOR.
  const std::string column = what == kBaseHours ? "HORAS" : "VALOR";
  // IN counts a movement once even if CAD lists its concept twice, where a join would add it
  // twice.
  const std::string sql = "SELECT SUM(" + column + ") FROM MLQ WHERE EMPLEADO = " + p(1) +
                          " AND TIPO_NOM = " + p(2) + " AND CLASE_NOM = " + p(3) + " AND ANO = " + p(4) +
                          " AND MES = " + p(5) + " AND PERIODO = " + p(6) +
                          " AND CONCEPTO IN (SELECT CONCEPTO FROM CAD WHERE AGRUPACION = " + p(7) + ")";
  return ReadSum(conn, sql,
                 {Value{Clip(employee)}, Value{Clip(glo.TIPO_NOM.value())},
                  Value{Clip(glo.CLASE_NOM.value())}, Value{Clip(glo.ANO.value())},
                  Value{Clip(glo.MES.value())}, Value{Clip(glo.PRD.value())}, Value{Clip(grouping)}},
                 status);
}

}  // namespace koru

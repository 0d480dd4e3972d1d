#include "platform/dufe/o_salpro.h"

#include "platform/dufe/sql_rows.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/strings.h"

namespace koru {

double O_SALPRO(Connection& conn, std::string_view grouping, std::string_view employee,
                std::string_view payroll_type, std::string_view payroll_class, int32_t from, int32_t to,
                ErrorStatus& status) {
  status.Clear();
  if (Blank(grouping) || Blank(employee) || from <= 0 || to < from) return 0;
  auto p = [&](int i) { return conn.Placeholder(i); };
  const std::string sql =
      "SELECT SUM(MLQ.VALOR) FROM MLQ JOIN CPR ON CPR.TIPO_NOM = MLQ.TIPO_NOM AND CPR.CLASE_NOM = "
      "MLQ.CLASE_NOM AND CPR.ANO = MLQ.ANO AND CPR.MES = MLQ.MES AND CPR.PERIODO = MLQ.PERIODO"
      " WHERE MLQ.EMPLEADO = " +
      p(1) + " AND MLQ.TIPO_NOM = " + p(2) + " AND MLQ.CLASE_NOM = " + p(3) +
      " AND MLQ.CONCEPTO IN (SELECT CONCEPTO FROM CAD WHERE AGRUPACION = " + p(4) + ")" +
      " AND CPR.F_FIN >= " + p(5) + " AND CPR.F_FIN <= " + p(6);
  return ReadSum(conn, sql,
                 {Value{Clip(employee)}, Value{Clip(payroll_type)}, Value{Clip(payroll_class)},
                  Value{Clip(grouping)}, Value{IsoDate(from)}, Value{IsoDate(to)}},
                 status);
}

}  // namespace koru

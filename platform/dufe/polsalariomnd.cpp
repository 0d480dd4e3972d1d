/*
 * Converts the salary held in the shared GLO record with a single rate query, read through
 * ReadSum. The record is written only after both the rate and the product have passed their
 * checks, so the two fields change together or not at all.
 */
#include "platform/dufe/polsalariomnd.h"

#include <cmath>

#include "platform/dufe/sql_rows.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/strings.h"

namespace koru {

uint8_t POLSALARIOMND(Connection& conn, model::GLO& glo, std::string_view payroll_currency, int32_t as_of,
                      ErrorStatus& status) {
  status.Clear();
  const std::string from = Clip(glo.MONEDA.value());
  const std::string to = Clip(payroll_currency);
  if (from == to) return 0;
  auto p = [&](int i) { return conn.Placeholder(i); };
  std::string sql = "SELECT TASA FROM MNDC WHERE MONEDA_NOM = " + p(1) + " AND MONEDA = " + p(2) +
                    " AND TIPOTASA = " + p(3);
  std::vector<Value> values{Value{to}, Value{from}, Value{Clip(glo.NOMTIPOTASA.value())}};
  if (as_of > 0) {
    sql += " AND FECHA <= " + p(4);
    values.push_back(Value{IsoDate(as_of)});
  }
  sql += " ORDER BY FECHA DESC LIMIT 1";
  double rate = ReadSum(conn, sql, values, status);
  double converted = glo.SALARIO * rate;
  // ReadSum answers 0 for no row, for NULL and for a refused read, so this one test covers them
  // all.
  if (rate <= 0 || !std::isfinite(converted)) return 1;
  glo.SALARIO = converted;
  glo.TASA = rate;
  return 0;
}

}  // namespace koru

/*
 * Finds the one table row whose range holds the days and fits its PAGA into a byte.
 */
#include "platform/dufe/o_tabimp.h"

#include <cmath>

#include "platform/dufe/sql_rows.h"
#include "platform/runtime/strings.h"

namespace koru {

uint8_t O_TABIMP(Connection& conn, std::string_view table, double days, ErrorStatus& status) {
  status.Clear();
  if (Blank(table) || !std::isfinite(days)) return 0;
  // LIMIT 1 keeps overlapping ranges from being added together.
  const std::string sql = "SELECT PAGA FROM TRV WHERE TABLA = " + conn.Placeholder(1) +
                          " AND DIAS_DESDE <= " + conn.Placeholder(2) +
                          " AND DIAS_HASTA >= " + conn.Placeholder(3) + " ORDER BY DIAS_DESDE LIMIT 1";
  double verdict = ReadSum(conn, sql, {Value{Clip(table)}, Value{days}, Value{days}}, status);
  if (verdict <= 0) return 0;
  // Limited before the cast, which is undefined beyond the byte's range: 300 gives 255.
  return verdict >= 255 ? 255 : static_cast<uint8_t>(verdict);
}

}  // namespace koru

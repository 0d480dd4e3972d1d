/*
 * Strips the prefix from a key and looks the rest up in PLT without regard to case. A key of
 * another form is answered blank before any query runs.
 */
#include "platform/dufe/vertge.h"

#include "platform/dufe/sql_rows.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kKeyPrefix = "TGE:";

}  // namespace

std::string VERTGE(Connection& conn, std::string_view key, ErrorStatus& status) {
  status.Clear();
  std::string clipped = Clip(key);
  // The size test also refuses a bare "Tge:", which names no table.
  if (clipped.size() <= kKeyPrefix.size() || Upper(clipped.substr(0, kKeyPrefix.size())) != kKeyPrefix)
    return "";
  std::string table = Clip(std::string_view(clipped).substr(kKeyPrefix.size()));
  if (table.empty()) return "";
  std::string code;
  const std::string sql = "SELECT CODIGO FROM PLT WHERE UPPER(CODIGO) = " + conn.Placeholder(1) +
                          " ORDER BY CASE WHEN CODIGO = " + conn.Placeholder(2) +
                          " THEN 0 ELSE 1 END, CODIGO";
  ForEachRow(
      conn, sql, {Value{Upper(table)}, Value{table}},
      [&](const Statement& row) {
        // The first code that is not blank is kept, and an exact spelling sorts first.
        if (code.empty()) code = Clip(ValueToText(row.Column(0)));
      },
      status);
  return code;
}

}  // namespace koru

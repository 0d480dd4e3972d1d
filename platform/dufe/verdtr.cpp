/*
 * Looks a kind up in two steps: a query that ignores case settles which stored spelling is meant,
 * then a keyed fetch loads the full row of that code. The caller's record is filled only after
 * both have succeeded.
 */
#include "platform/dufe/verdtr.h"

#include "platform/data/file_manager.h"
#include "platform/dufe/sql_rows.h"
#include "platform/runtime/levels.h"
#include "platform/runtime/strings.h"

namespace koru {

std::string VERDTR(Connection& conn, std::string_view kind, model::DTR& dtr, ErrorStatus& status) {
  std::string wanted = Clip(kind);
  status.Clear();
  if (wanted.empty()) return "";
  std::string code;
  bool found = false;
  // An exact spelling sorts as 0 and so comes first; among the others the order of INDICE decides.
  const std::string sql = "SELECT INDICE FROM DTR WHERE UPPER(INDICE) = " + conn.Placeholder(1) +
                          " ORDER BY CASE WHEN INDICE = " + conn.Placeholder(2) +
                          " THEN 0 ELSE 1 END, INDICE";
  bool read = ForEachRow(
      conn, sql, {Value{Upper(wanted)}, Value{wanted}},
      [&](const Statement& row) {
        // The callback cannot stop the walk, so rows after the first are skipped here.
        if (found) return;
        code = ValueToText(row.Column(0));
        found = true;
      },
      status);
  if (!read || !found) return "";
  // Read into a buffer of its own, so a failed read leaves the caller's row.
  model::DTR row;
  FileManager file(conn, row, status);
  // Clear must come before the key is set, or it would wipe it.
  row.Clear();
  row.INDICE = code;
  if (file.TryFetch(row.DTRLLAVE) != kLevelBenign) return "";
  dtr.CopyFrom(row);
  return Clip(dtr.INDICE.value());
}

}  // namespace koru

#include "platform/dufe/o_revape.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/dufe/sql_rows.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

using Span = std::pair<int32_t, int32_t>;  // first and last day, both absent

// Reads the (first, last) spans of `sql`, whose two columns are dates; a row
// without both dates or whose last day is before its first is not an absence.
bool ReadSpans(Connection& conn, const std::string& sql, const std::string& employee, int32_t shift_end,
               std::vector<Span>& spans, ErrorStatus& status) {
  return ForEachRow(
      conn, sql, {Value{employee}},
      [&](const Statement& row) {
        auto first = ParseIsoDate(ValueToText(row.Column(0)));
        auto last = ParseIsoDate(ValueToText(row.Column(1)));
        if (!first || !last) return;
        int32_t end = *last + shift_end;
        if (end >= *first) spans.emplace_back(*first, end);
      },
      status);
}

}  // namespace

double O_REVAPE(Connection& conn, const model::EMP& emp, std::string_view absence_type, int32_t from,
                int32_t to, std::string_view absence_grouping, ErrorStatus& status,
                const std::function<void(std::string_view)>& trace) {
  status.Clear();
  const std::string type = Upper(Clip(absence_type));
  const std::string employee = Clip(emp.EMPLEADO.value());
  if (from <= 0 || to < from || employee.empty()) return 0;
  std::vector<Span> spans;
  if (type.find('I') != std::string::npos &&
      !ReadSpans(conn, "SELECT F_INI, F_FIN FROM INE WHERE EMPLEADO = " + conn.Placeholder(1), employee, 0,
                 spans, status))
    return 0;
  if (type.find('V') != std::string::npos && !ReadSpans(conn,
                                                        "SELECT F_SAL_R, F_REG_R FROM VAC WHERE EMPLEADO = " +
                                                            conn.Placeholder(1) + " AND ESTADO = '2'",
                                                        employee, -1, spans, status))
    return 0;
  std::vector<Span> inside;
  for (auto [first, last] : spans) {
    first = std::max(first, from);
    last = std::min(last, to);
    if (first > last) continue;
    inside.emplace_back(first, last);
    if (trace)
      trace(" O_REVAPE Empleado " + employee + " Agrupacion " + Clip(absence_grouping) + " Desde " +
            Format(Value{int64_t{first}}, "@D6.") + " Hasta " + Format(Value{int64_t{last}}, "@D6."));
  }
  std::sort(inside.begin(), inside.end());
  double days = 0;
  int32_t counted_to = from - 1;  // last day already counted
  for (auto [first, last] : inside) {
    first = std::max(first, counted_to + 1);
    if (first > last) continue;
    days += last - first + 1;
    counted_to = last;
  }
  return days;
}

}  // namespace koru

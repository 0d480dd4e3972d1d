/*
 * Counts the days of a window on which an employee is absent, merging overlapping absences so that
 * a shared day counts once. O_REVAPE queries one employee's rows at each call, while
 * AbsenceDaysReader loads a whole payroll's rows at the first Read it can serve and answers later
 * ones from `spans_`. Both turn rows into spans with SpanOf and finish in CountAbsenceDays, so a
 * change to either rule reaches both paths. Both also read the incapacities before the vacations,
 * which sets the order of the trace lines.
 */
#include "platform/dufe/o_revape.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "platform/dufe/sql_rows.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

using Span = std::pair<int32_t, int32_t>;  // first and last day, both absent

// The absence in the row's two date columns from `column` on, its last day
// moved by `shift_end`; none for a row without both dates or whose last day is
// before its first.
std::optional<Span> SpanOf(const Statement& row, int column, int32_t shift_end) {
  // Vacations pass a shift of -1 because their second date is the day of return: leaving on the
  // 10th and returning on the 15th gives the span 10 to 14. A return on the departure day itself
  // leaves no absent day and so no span.
  auto first = ParseIsoDate(ValueToText(row.Column(column)));
  auto last = ParseIsoDate(ValueToText(row.Column(column + 1)));
  if (!first || !last || *last + shift_end < *first) return std::nullopt;
  return Span{*first, *last + shift_end};
}

// Reads the (first, last) spans of `sql`, whose two columns are dates.
bool ReadSpans(Connection& conn, const std::string& sql, const std::string& employee, int32_t shift_end,
               std::vector<Span>& spans, ErrorStatus& status) {
  return ForEachRow(
      conn, sql, {Value{employee}},
      [&](const Statement& row) {
        if (auto span = SpanOf(row, 0, shift_end)) spans.push_back(*span);
      },
      status);
}

// The days of `from`..`to` that `spans` cover, each day once; `trace`, when
// given, gets one line per span that touches the window, in the spans' order.
double CountAbsenceDays(const std::vector<Span>& spans, int32_t from, int32_t to, const std::string& employee,
                        std::string_view absence_grouping,
                        const std::function<void(std::string_view)>& trace) {
  std::vector<Span> inside;
  for (auto [first, last] : spans) {
    // Cutting to the window comes before the test, so a span outside it shows up as first after
    // last: 40 to 45 in a window of 1 to 30 becomes 40 to 30 and is dropped.
    first = std::max(first, from);
    last = std::min(last, to);
    if (first > last) continue;
    inside.emplace_back(first, last);
    if (trace)
      trace(" O_REVAPE Empleado " + employee + " Agrupacion " + Clip(absence_grouping) + " Desde " +
            Format(Value{int64_t{first}}, "@D6.") + " Hasta " + Format(Value{int64_t{last}}, "@D6."));
  }
  // The merge below only moves forward, so it needs the spans by first day; unsorted, days of an
  // earlier span that came later would be lost. The trace is already written by now and keeps the
  // reading order.
  std::sort(inside.begin(), inside.end());
  double days = 0;
  int32_t counted_to = from - 1;  // last day already counted
  for (auto [first, last] : inside) {
    // Each span starts no earlier than the day after the last one counted. Spans 1 to 10 and 5 to
    // 12 add 10 and then 2 days, 12 in all; a span 3 to 7 between them would become 11 to 7 and be
    // skipped, leaving `counted_to` at 10.
    first = std::max(first, counted_to + 1);
    if (first > last) continue;
    days += last - first + 1;
    counted_to = last;
  }
  return days;
}

constexpr std::string_view kIncapacities = "SELECT F_INI, F_FIN FROM INE WHERE EMPLEADO = ";
constexpr std::string_view kVacations = "SELECT F_SAL_R, F_REG_R FROM VAC WHERE EMPLEADO = ";
// Appended to the vacation queries only, after the employee or payroll condition.
constexpr std::string_view kTaken = " AND ESTADO = '2'";
// The same absences for every employee of a payroll, by employee.
constexpr std::string_view kPayrollIncapacities = "SELECT INE.EMPLEADO, INE.F_INI, INE.F_FIN FROM INE";
constexpr std::string_view kPayrollVacations = "SELECT VAC.EMPLEADO, VAC.F_SAL_R, VAC.F_REG_R FROM VAC";
// Opens a parenthesis that Load closes after the class placeholder. kTaken must follow that
// parenthesis, so that ESTADO is tested on VAC and not inside the subquery on EMP.
constexpr std::string_view kOfPayroll = " WHERE EMPLEADO IN (SELECT EMPLEADO FROM EMP WHERE TIPO_NOM = ";
constexpr std::string_view kOfClass = " AND CLASE_NOM = ";

// The search is for a capital letter anywhere in the text, so the type must be upper-cased first;
// "VI" and "IV" count the same.
bool CountsIncapacities(const std::string& type) { return type.find('I') != std::string::npos; }
bool CountsVacations(const std::string& type) { return type.find('V') != std::string::npos; }

}  // namespace

double O_REVAPE(Connection& conn, const model::EMP& emp, std::string_view absence_type, int32_t from,
                int32_t to, std::string_view absence_grouping, ErrorStatus& status,
                const std::function<void(std::string_view)>& trace) {
  status.Clear();
  const std::string type = Upper(Clip(absence_type));
  const std::string employee = Clip(emp.EMPLEADO.value());
  if (from <= 0 || to < from || employee.empty()) return 0;
  std::vector<Span> spans;
  // A failed read answers 0 even when the other kind was already read, never a partial count.
  if (CountsIncapacities(type) &&
      !ReadSpans(conn, std::string(kIncapacities) + conn.Placeholder(1), employee, 0, spans, status))
    return 0;
  if (CountsVacations(type) &&
      !ReadSpans(conn, std::string(kVacations) + conn.Placeholder(1) + std::string(kTaken), employee, -1,
                 spans, status))
    return 0;
  return CountAbsenceDays(spans, from, to, employee, absence_grouping, trace);
}

// Runs no query; the first suitable Read does. The texts are clipped here because Read compares
// them with clipped values. The connection is held by reference and must outlive the reader.
AbsenceDaysReader::AbsenceDaysReader(Connection& conn, std::string_view absence_type,
                                     std::string_view payroll_type, std::string_view payroll_class,
                                     int32_t from, int32_t to)
    : conn_(conn),
      absence_type_(Upper(Clip(absence_type))),
      payroll_type_(Clip(payroll_type)),
      payroll_class_(Clip(payroll_class)),
      from_(from),
      to_(to) {}

// Runs one query for each counted kind, with the employee in column 0 and the dates from column 1.
// Rows go straight into `spans_`, so a failure can leave it partly filled, which Read then clears.
bool AbsenceDaysReader::Load(ErrorStatus& status) {
  const std::string of_payroll =
      std::string(kOfPayroll) + conn_.Placeholder(1) + std::string(kOfClass) + conn_.Placeholder(2) + ")";
  auto read = [&](const std::string& sql, int32_t shift_end) {
    return ForEachRow(
        conn_, sql, {Value{payroll_type_}, Value{payroll_class_}},
        [&](const Statement& row) {
          // Only what touches the reader's window can count in a window
          // inside it.
          auto span = SpanOf(row, 1, shift_end);
          if (!span || span->second < from_ || span->first > to_) return;
          // The span is kept whole, since each Read may ask for a different window and
          // CountAbsenceDays does the cutting.
          spans_[Clip(ValueToText(row.Column(0)))].push_back(*span);
        },
        status);
  };
  if (CountsIncapacities(absence_type_) && !read(std::string(kPayrollIncapacities) + of_payroll, 0))
    return false;
  if (CountsVacations(absence_type_) &&
      !read(std::string(kPayrollVacations) + of_payroll + std::string(kTaken), -1))
    return false;
  return true;
}

double AbsenceDaysReader::Read(const model::EMP& emp, int32_t from, int32_t to,
                               std::string_view absence_grouping, ErrorStatus& status,
                               const std::function<void(std::string_view)>& trace) {
  const std::string employee = Clip(emp.EMPLEADO.value());
  if (from <= 0 || to < from || employee.empty()) {
    status.Clear();
    return 0;
  }
  // The loaded spans can answer only for this payroll and for windows within the reader's own;
  // anything else would miss rows that Load left out.
  bool inside = from >= from_ && to <= to_ && Clip(emp.TIPO_NOM.value()) == payroll_type_ &&
                Clip(emp.CLASE_NOM.value()) == payroll_class_;
  // The load is tried once at most. After a failure `failed_` stays set, and later calls go to
  // O_REVAPE instead of repeating the payroll query.
  if (inside && !loaded_ && !failed_) {
    loaded_ = Load(status);
    failed_ = !loaded_;
    if (failed_) spans_.clear();
  }
  if (!inside || failed_)
    return O_REVAPE(conn_, emp, absence_type_, from, to, absence_grouping, status, trace);
  status.Clear();
  auto found = spans_.find(employee);
  // After a complete load, an employee without an entry has no counted absence that touches the
  // reader's window.
  if (found == spans_.end()) return 0;
  return CountAbsenceDays(found->second, from, to, employee, absence_grouping, trace);
}

}  // namespace koru

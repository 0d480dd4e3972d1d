/*
 * Adds up an employee's movement in the concepts of a grouping, over the periods that end within a
 * date range. O_SALPRO lets the database do the sum for one employee. AccumulatedAmountReader
 * instead runs one grouped query at the first Read it can serve, keeps the amounts by employee and
 * period end in `amounts_`, and sums those in range itself. What it cannot serve, and everything
 * after a failed load, goes to O_SALPRO, so the two queries must keep selecting the same movement.
 */
#include "platform/dufe/o_salpro.h"

#include <cmath>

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
  // Driven from the payroll's periods of the range (CROSS JOIN keeps CPR the
  // outer table in SQLite), so that each period's movement of the employee is
  // found through the movement's key rather than by scanning the whole
  // payroll's movement for every employee.
  const std::string sql =
      "SELECT SUM(MLQ.VALOR) FROM CPR CROSS JOIN MLQ WHERE MLQ.TIPO_NOM = CPR.TIPO_NOM AND MLQ.CLASE_NOM = "
      "CPR.CLASE_NOM AND MLQ.ANO = CPR.ANO AND MLQ.MES = CPR.MES AND MLQ.PERIODO = CPR.PERIODO"
      " AND MLQ.EMPLEADO = " +
      p(1) + " AND CPR.TIPO_NOM = " + p(2) + " AND CPR.CLASE_NOM = " + p(3) +
      " AND MLQ.CONCEPTO IN (SELECT CONCEPTO FROM CAD WHERE AGRUPACION = " + p(4) + ")" +
      " AND CPR.F_FIN >= " + p(5) + " AND CPR.F_FIN <= " + p(6);
  // The values follow the placeholder numbers 1 to 6, so a condition added above needs its value
  // in the same place here.
  return ReadSum(conn, sql,
                 {Value{Clip(employee)}, Value{Clip(payroll_type)}, Value{Clip(payroll_class)},
                  Value{Clip(grouping)}, Value{IsoDate(from)}, Value{IsoDate(to)}},
                 status);
}

AccumulatedAmountReader::AccumulatedAmountReader(Connection& conn, std::string_view grouping,
                                                 std::string_view payroll_type,
                                                 std::string_view payroll_class, int32_t from, int32_t to)
    : conn_(conn),
      grouping_(Clip(grouping)),
      payroll_type_(Clip(payroll_type)),
      payroll_class_(Clip(payroll_class)),
      from_(from),
      to_(to) {}

bool AccumulatedAmountReader::Load(ErrorStatus& status) {
  auto p = [&](int i) { return conn_.Placeholder(i); };
  // Grouping by period end as well as by employee keeps the amounts apart, so that Read can answer
  // any narrower range from them. The employee is a result column here, not a condition.
  const std::string sql =
      "SELECT MLQ.EMPLEADO, CPR.F_FIN, SUM(MLQ.VALOR) FROM CPR CROSS JOIN MLQ WHERE MLQ.TIPO_NOM = "
      "CPR.TIPO_NOM AND MLQ.CLASE_NOM = CPR.CLASE_NOM AND MLQ.ANO = CPR.ANO AND MLQ.MES = CPR.MES AND "
      "MLQ.PERIODO = CPR.PERIODO AND CPR.TIPO_NOM = " +
      p(1) + " AND CPR.CLASE_NOM = " + p(2) +
      " AND MLQ.CONCEPTO IN (SELECT CONCEPTO FROM CAD WHERE AGRUPACION = " + p(3) + ")" +
      " AND CPR.F_FIN >= " + p(4) + " AND CPR.F_FIN <= " + p(5) + " GROUP BY MLQ.EMPLEADO, CPR.F_FIN";
  return ForEachRow(
      conn_, sql,
      {Value{payroll_type_}, Value{payroll_class_}, Value{grouping_}, Value{IsoDate(from_)},
       Value{IsoDate(to_)}},
      [&](const Statement& row) {
        auto end = ParseIsoDate(ValueToText(row.Column(1)));
        // SUM is null when the group holds no VALOR that is not null; such a group adds nothing.
        if (!end || IsNull(row.Column(2))) return;
        double amount = ValueToNumber(row.Column(2));
        // One amount that is not finite would spoil every later sum that includes it.
        if (!std::isfinite(amount)) return;
        amounts_[Clip(ValueToText(row.Column(0)))].emplace_back(*end, amount);
      },
      status);
}

double AccumulatedAmountReader::Read(std::string_view employee, std::string_view payroll_type,
                                     std::string_view payroll_class, int32_t from, int32_t to,
                                     ErrorStatus& status) {
  if (Blank(grouping_) || Blank(employee) || from <= 0 || to < from) {
    status.Clear();
    return 0;
  }
  bool inside = from >= from_ && to <= to_ && Clip(payroll_type) == payroll_type_ &&
                Clip(payroll_class) == payroll_class_;
  if (inside && !loaded_ && !failed_) {
    // Rows kept by a load that failed halfway do no harm: once `failed_` is set, Read returns
    // before it looks at `amounts_`.
    loaded_ = Load(status);
    failed_ = !loaded_;
  }
  if (!inside || failed_)
    return O_SALPRO(conn_, grouping_, employee, payroll_type, payroll_class, from, to, status);
  status.Clear();
  auto found = amounts_.find(Clip(employee));
  if (found == amounts_.end()) return 0;
  double sum = 0;
  // A period counts in full or not at all, by its last day. For 1 to 31 March, a period ending on
  // 15 March is added, while one ending on 2 April is left out even if it began in March.
  for (const auto& [end, amount] : found->second)
    if (end >= from && end <= to) sum += amount;
  // Finite amounts can still overflow when added; the answer is then 0.
  return std::isfinite(sum) ? sum : 0.0;
}

}  // namespace koru

/*
 * Rebuilds the queue of an employee's vacations that touch the period and sums them up in GLO.
 * Each row read passes through `vac`, is filtered and classified, and is copied to `row`, from
 * which the queue takes its record. The number of records then decides the summary.
 */
#include "platform/dufe/o_vacaci.h"

#include "model/vac.h"
#include "platform/data/file_manager.h"
#include "platform/dufe/sql_rows.h"
#include "platform/dufe/vacation_days.h"
#include "platform/runtime/strings.h"

namespace koru {

void O_VACACI(Connection& conn, const model::EMP& emp, model::GLO& glo, Queue& queue, model::GLOQVAC& row,
              ErrorStatus& status) {
  // Everything is reset before the query, so a failed read leaves no earlier result behind.
  queue.Free();
  glo.W_VAC = kVacationNone;
  glo.F_SAL_R = 0;
  glo.F_REG_R = 0;
  model::VAC vac;
  const std::string sql = "SELECT " + ColumnList(vac) + " FROM VAC WHERE EMPLEADO = " + conn.Placeholder(1) +
                          " ORDER BY ANO, CNS";
  const int32_t first = glo.F_INICIAL, last = glo.F_FINAL;
  bool ok = ForEachRow(
      conn, sql, {Value{Clip(emp.EMPLEADO.value())}},
      [&](const Statement& result) {
        vac.Clear();
        ReadRow(result, vac);
        const std::string state = Clip(vac.ESTADO.value());
        if ((state != "1" && state != "2") || Clip(vac.IND_DINERO.value()) == "1") return;
        const int32_t departure = vac.F_SAL_R, return_date = vac.F_REG_R;
        if (departure <= 0 || return_date < departure) return;
        auto situation = SituationInWindow(departure, return_date, first, last);
        if (situation == VacationSituation::kOutside) return;
        // Fields that VAC does not supply would otherwise keep the previous record's values.
        row.Clear();
        row.CopyByName(vac);
        row.W_VAC = static_cast<uint8_t>(situation);
        queue.Add();
      },
      status);
  if (!ok) {
    queue.Free();
    return;
  }
  if (queue.Records() > 1) {
    glo.W_VAC = kVacationSeveral;
  } else if (queue.Records() == 1) {
    // Brings the single record into `row`, which the lines below read.
    queue.Get(1);
    glo.W_VAC = row.W_VAC;
    glo.F_SAL_R = row.F_SAL_R;
    glo.F_REG_R = row.F_REG_R;
  }
}

}  // namespace koru

// O_VACACI, the vacations of an employee in the period in force: the vacation
// rows (VAC) that touch the period, each with its situation, and the
// employee's situation for the period.
#pragma once

#include "model/emp.h"
#include "model/glo.h"
#include "model/glo_qvac.h"
#include "platform/runtime/error_status.h"
#include "platform/runtime/queue.h"
#include "platform/sql/connection.h"

namespace koru {

// Situation codes, as the vacation rules read them.
inline constexpr uint8_t kVacationNone = 0;         // no vacation touches the period
inline constexpr uint8_t kVacationWholePeriod = 1;  // away the whole period
inline constexpr uint8_t kVacationLeaves = 2;       // leaves within the period
inline constexpr uint8_t kVacationReturns = 3;      // comes back within the period
inline constexpr uint8_t kVacationSeveral = 9;      // several rows: see each row's code

// Empties `queue` (a queue over `row`) and adds, in year and consecutive
// order, each vacation row of `emp`'s employee taken or granted in time
// (state "1" or "2", both real dates, not paid in money) whose departure or
// return falls into GLO:F_INICIAL..GLO:F_FINAL, with its situation in W_VAC.
// GLO:W_VAC := kVacationNone, the single row's code or kVacationSeveral;
// GLO:F_SAL_R and GLO:F_REG_R := the single row's departure and return, else
// 0. Rows that cannot be read leave the queue empty (`status` set).
void O_VACACI(Connection& conn, const model::EMP& emp, model::GLO& glo, Queue& queue, model::GLOQVAC& row,
              ErrorStatus& status);

}  // namespace koru

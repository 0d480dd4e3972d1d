// O_CARGAVAC, the vacation-day service that other modules of the suite call:
// how an employee's vacation rows fall into a date window, each row with its
// class and its day counts, and a total row, handed back in the caller's
// queue. It opens no table and shows no window of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "model/cnm.h"
#include "model/emp.h"
#include "model/glo.h"
#include "model/gqvac.h"
#include "model/tva.h"
#include "model/vsy.h"
#include "platform/runtime/error_status.h"
#include "platform/runtime/queue.h"
#include "platform/sql/connection.h"

namespace koru {

class Module;
class ThreadContext;

// What the caller has in place on its thread: the employee, its payroll class
// and the system row in their buffers, the vacation-table buffer (the lookup
// leaves its row there), the globals (GLO:W_F_CAMBIO and GLO:F_SAL_R set for
// the change-date counts), and where trace lines and the stop message of a
// refused statement go.
struct VacationDayCaller {
  Connection& conn;
  const model::EMP& emp;
  const model::CNM& cnm;
  const model::VSY& vsy;
  model::TVA& tva;
  model::GLO& glo;
  std::function<void(std::string_view line)> trace_line;
  std::function<void(const ErrorStatus& status, std::string_view statement)> sql_stop;
};

// The call's arguments after the queue, in the service's order.
struct VacationDayRequest {
  int32_t first_day = 0;     // D, first day of the window
  int32_t last_day = 0;      // H, last day of the window
  std::string_view mode;     // "C": 30-day counting; anything else: calendar days
  uint8_t action = 0;        // 0 load; any other value: recount
  int32_t period_days = 0;   // P
  uint8_t class_filter = 0;  // recount only: 0 = every class
  uint8_t trace = 0;         // not 0: trace lines
};

// Empties `result` and fills it, in GQVAC layout (its buffer's fields are
// matched by name), and leaves the pending-base rule used in GLO:BAS_PEN_V.
// A load reads the employee's VAC rows; a recount walks the vacation rows
// (GQVAC:PROCESO 0) that `result` holds from an earlier load and adds or
// updates its total row of PROCESO 2.
void O_CARGAVAC(const VacationDayCaller& caller, Queue& result, const VacationDayRequest& request);

// Points the caller's trace lines at the process log of `module` and shows a
// refused statement as the run-time's stop message (its error text, a blank
// and the driver's text) on `thread`; after it the service goes on as if the
// employee had no vacation rows. Unattended, the message becomes a log line.
void UseModuleHooks(Module& module, ThreadContext& thread, VacationDayCaller& caller);

}  // namespace koru

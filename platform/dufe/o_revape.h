// O_REVAPE, the absence days of an employee within a date window: the days
// of incapacity (INE) and of vacation taken in time (VAC) that the window
// holds.
#pragma once

#include <functional>
#include <string_view>

#include "model/emp.h"
#include "platform/runtime/error_status.h"
#include "platform/sql/connection.h"

namespace koru {

// The absence type names what counts, one letter each, in any case: "I" the
// incapacities (F_INI to F_FIN), "V" the vacations taken in time (state "2":
// departure F_SAL_R to the day before the return F_REG_R); "IV" both. The
// days of the window `from`..`to` (calendar days, both ends included) that
// any counted absence covers, each day once however many absences cover it.
// 0 for a type naming neither, a window that ends before it starts, or rows
// that cannot be read (`status` set). The absence grouping is only traced:
// the absences are the rows themselves. `trace`, when given, gets one line
// per absence counted.
double O_REVAPE(Connection& conn, const model::EMP& emp, std::string_view absence_type, int32_t from,
                int32_t to, std::string_view absence_grouping, ErrorStatus& status,
                const std::function<void(std::string_view)>& trace = {});

}  // namespace koru

/*
 * Plain arithmetic on day numbers with no shared state: two ways to count days and one way to
 * place a vacation in a date window.
 */
#include "platform/dufe/vacation_days.h"

#include "platform/runtime/dates.h"
#include "platform/runtime/strings.h"

namespace koru {

bool IsThirtyDayMode(std::string_view mode) { return Clip(mode) == "C"; }

double DaysBetween(int32_t from, int32_t to, bool thirty_day, bool both_ends) {
  double days = 0;
  // For example, 15 January to 10 March of one year gives 2 × 30 + (10 - 15) = 55, or 56 when both
  // ends count.
  if (thirty_day)
    days = (Year(to) - Year(from)) * 360.0 + (Month(to) - Month(from)) * 30.0 + (Day(to) - Day(from));
  else
    days = static_cast<double>(to) - from;
  return both_ends ? days + 1 : days;
}

double DaysFromReturn(int32_t return_date, int32_t window_end, bool thirty_day) {
  if (return_date > window_end) return 0;
  if (!thirty_day) return static_cast<double>(window_end) - return_date + 1;
  double days = 0;
  // From 30 January to 2 February this counts the 30th, the 1st and the 2nd, so 3.
  for (int32_t day = return_date; day <= window_end; ++day)
    if (Day(day) <= 30) ++days;
  return days;
}

VacationSituation SituationInWindow(int32_t departure, int32_t return_date, int32_t first, int32_t last) {
  if (departure < first && return_date > last) return VacationSituation::kWholeWindow;
  if (departure >= first && departure <= last && return_date > last) return VacationSituation::kLeavesInside;
  // Departure plays no part here, so a vacation wholly inside the window is also kReturnsInside.
  if (return_date >= first && return_date <= last) return VacationSituation::kReturnsInside;
  return VacationSituation::kOutside;
}

}  // namespace koru

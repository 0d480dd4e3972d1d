// Day counting between dates as the vacation services count: the 30-day form
// of a "C" calendar mode or calendar days, and how a vacation's departure and
// return fall into a date window.
#pragma once

#include <cstdint>
#include <string_view>

namespace koru {

// Mode "C" (trailing blanks ignored, capital only) counts 30-day months.
bool IsThirtyDayMode(std::string_view mode);

// Days from `from` to `to` (day numbers, from <= to): in 30-day months
// (year × 360 + month × 30 + day differences) or in calendar days, plus 1
// when both ends count.
double DaysBetween(int32_t from, int32_t to, bool thirty_day, bool both_ends);

// Days from a return date to the window end, both counted, day by day: in
// 30-day months the 31st never counts (February counts its real days).
// 0 when the return lies after the end.
double DaysFromReturn(int32_t return_date, int32_t window_end, bool thirty_day);

// How a vacation from `departure` to `return_date` falls into the window
// `first`..`last`.
enum class VacationSituation : uint8_t {
  kOutside = 0,        // touches the window neither by departure nor return
  kWholeWindow = 1,    // leaves before the window and returns after it
  kLeavesInside = 2,   // leaves within the window and returns after it
  kReturnsInside = 3,  // returns within the window
};
VacationSituation SituationInWindow(int32_t departure, int32_t return_date, int32_t first, int32_t last);

}  // namespace koru

/*
 * Gives the closing day number of a date's month.
 */
#include "platform/dufe/o_lastday.h"

#include "platform/runtime/dates.h"

namespace koru {

int32_t O_LASTDAY(int32_t date) {
  if (date <= 0) return 0;
  return Day(LastDayOfMonth(date));
}

}  // namespace koru

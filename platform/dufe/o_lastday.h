// O_LASTDAY: the number of the last day of a date's month.
#pragma once

#include <cstdint>

namespace koru {

// 28 to 31 (29 in a leap February); 0 for no date (day 0 or before).
int32_t O_LASTDAY(int32_t date);

}  // namespace koru

// The site's rounding codes of generated values: the user variable
// `Koru:Redondeo` of the criteria runs and the per-concept `NVN:Redondeo` of
// the advances. One table serves both; "A" rounds in criteria runs only.
#pragma once

#include <string_view>

namespace koru {

enum class RoundingRun { kCriteria, kAdvance };

// `value` rounded by `code` (clipped and upper-cased; only the exact
// one-character codes of the table round, any other text leaves the value as
// it is), to the nearest multiple of the code's step, halves away from zero.
double RoundByCode(double value, std::string_view code, RoundingRun run);

}  // namespace koru

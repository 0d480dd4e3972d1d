/*
 * Rounds by looking the code up in one table of steps, where the run kind can switch a code off.
 */
#include "generation/rounding_codes.h"

#include <string>

#include "platform/runtime/decimal.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

struct RoundingCode {
  char code;
  double step;
  bool criteria_only;  // "A": rounds only in the criteria runs
  double bias;         // subtracted before rounding, so an exact half goes down
};

constexpr RoundingCode kRoundingCodes[] = {
    {'S', 1, false, 0},   {'N', 1, false, 0},    {'U', 1, false, 0},    {'D', 10, false, 0},
    {'C', 100, false, 0}, {'M', 1000, false, 0}, {'T', 0.01, false, 0}, {'A', 100, true, 0.00000001},
};

}  // namespace

double RoundByCode(double value, std::string_view code, RoundingRun run) {
  std::string clipped = Clip(code);
  if (clipped.size() != 1) return value;
  char c = static_cast<char>(std::toupper(static_cast<unsigned char>(clipped[0])));
  for (const RoundingCode& r : kRoundingCodes) {
    if (r.code != c) continue;
    if (r.criteria_only && run != RoundingRun::kCriteria) return value;
    // Code "A" in a criteria run takes 150 to 149.99999999 and so to 100, where "C" gives 200; 151
    // still gives 200. The bias is subtracted from negatives too, so -150 goes to -200.
    return RoundHalfAway(value - r.bias, r.step);
  }
  return value;
}

}  // namespace koru

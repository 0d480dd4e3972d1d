// The rounding codes of generated values, as one table of cases.
#include "generation/rounding_codes.h"

#include <gtest/gtest.h>

namespace koru {
namespace {

TEST(RoundingCodesTest, EachCodeRoundsToItsStepHalvesAwayFromZero) {
  struct Case {
    const char* code;
    double value;
    double criteria;  // rounded in a criteria run
    double advance;   // rounded in an advance run
  };
  // "A" depends on the run: a criteria run goes to the nearest hundred with an exact half going
  // down, so 2350 gives 2300 and 2350.01 gives 2400, while an advance run leaves the value alone.
  // Case and trailing blanks do not matter, but a leading blank, a longer code or an unknown
  // letter returns the value unrounded.
  const Case cases[] = {
      {"C", 1250, 1300, 1300},
      {"A", 1250, 1200, 1250},
      {"C", 1251, 1300, 1300},
      {"A", 1251, 1300, 1251},
      {"D", 1249.4, 1250, 1250},
      {"S", 1249.4, 1249, 1249},
      {"N", 1249.5, 1250, 1250},
      {"U", -1249.5, -1250, -1250},
      {"s", 1249.5, 1250, 1250},
      {"S  ", 1249.5, 1250, 1250},
      {"T", 10.006, 10.01, 10.01},
      {"T", 10.004, 10.00, 10.00},
      {"M", 1500, 2000, 2000},
      {"M", 1499.99, 1000, 1000},
      {"A", 2350, 2300, 2350},
      {"A", 2350.01, 2400, 2350.01},
      {"C", 2350, 2400, 2400},
      {"C", -2350, -2400, -2400},
      {"", 1234.567, 1234.567, 1234.567},
      {"SI", 1234.567, 1234.567, 1234.567},
      {"CC", 1250, 1250, 1250},
      {" S", 1249.5, 1249.5, 1249.5},
      {"X", 1249.5, 1249.5, 1249.5},
  };
  for (const Case& c : cases) {
    // The quotes keep blanks in the code visible when a case fails.
    SCOPED_TRACE(std::string("\"") + c.code + "\" " + std::to_string(c.value));
    EXPECT_DOUBLE_EQ(RoundByCode(c.value, c.code, RoundingRun::kCriteria), c.criteria);
    EXPECT_DOUBLE_EQ(RoundByCode(c.value, c.code, RoundingRun::kAdvance), c.advance);
  }
}

}  // namespace
}  // namespace koru

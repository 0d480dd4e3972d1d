// The numbers of the run's log lines: no exponent, ten decimals at most, no
// trailing zeros, and every digit of a large number.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "generation/graba_nvn.h"

namespace koru {
namespace {

TEST(NumberTextTest, WritesTenDecimalsAtMostWithoutTrailingZeros) {
  struct Case {
    double value;
    std::string text;
  };
  const Case cases[] = {
      {1200, "1200"},
      {12.5, "12.5"},
      {-0.0, "0"},
      {0.1, "0.1"},
      {-1234.5678, "-1234.5678"},
      {1e-11, "0"},
      {0.00048828125, "0.0004882812"},  // exactly half a unit of the tenth decimal: to even
      {1.0 / 3, "0.3333333333"},
      {1e15, "1000000000000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberText(c.value), c.text) << c.value;
  }
  // A number of more digits than any line needs keeps all of them.
  EXPECT_EQ(NumberText(1e70).size(), 71u);
  EXPECT_EQ(NumberText(-1e300).size(), 302u);
  EXPECT_EQ(NumberText(NAN), "nan");
  EXPECT_EQ(NumberText(-INFINITY), "-inf");
}

}  // namespace
}  // namespace koru

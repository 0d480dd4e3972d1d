#include "platform/runtime/picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/dates.h"
#include "platform/runtime/field.h"

namespace koru {
namespace {

// Deformat's answer must match `expected`: the same alternative, and for reals
// the same number. A NULL `expected` means Deformat must refuse the text.
void ExpectDeformat(std::string_view text, std::string_view picture, const Value& expected) {
  SCOPED_TRACE("Deformat(\"" + std::string(text) + "\", " + std::string(picture) + ")");
  std::optional<Value> got = Deformat(text, picture);
  if (IsNull(expected)) {
    EXPECT_FALSE(got.has_value());
    return;
  }
  ASSERT_TRUE(got.has_value());
  if (std::holds_alternative<double>(expected)) {
    ASSERT_TRUE(std::holds_alternative<double>(*got)) << ValueToText(*got);
    EXPECT_DOUBLE_EQ(std::get<double>(*got), std::get<double>(expected));
  } else {
    EXPECT_EQ(*got, expected) << ValueToText(*got);
  }
}

std::string Spaces(size_t n) { return std::string(n, ' '); }

// Each row: a value, a picture, the text Format must give, and what Deformat
// must read back from that text (NULL: the text cannot be read back).
TEST(PictureTest, FormatsAndReadsBackThePicturesInUse) {
  const int64_t dec31 = DateFromParts(12, 31, 2026);
  const int64_t mar5 = DateFromParts(3, 5, 2026);
  const int64_t t173005 = TimeFromParts(17, 30, 5);
  const int64_t t1730 = TimeFromParts(17, 30, 0);
  struct Case {
    Value value;
    const char* picture;
    std::string text;
    Value back;
  };
  const std::vector<Case> cases = {
      // Signed amounts with grouping; zero is shown, not blanked.
      {1234.56, "@n-14.2", "      1,234.56", 1234.56},
      {-1234.56, "@n-14.2", "     -1,234.56", -1234.56},
      {0.0, "@n-14.2", "          0.00", 0.0},
      {1234567.891, "@N-14.2", "  1,234,567.89", 1234567.89},
      {int64_t{-42}, "@n-14@", "           -42", int64_t{-42}},
      // Zero fill: no grouping, the sign goes before the zeros.
      {1234.5, "@n013.2", "0000001234.50", 1234.5},
      {-1234.5, "@n013.2", "-000001234.50", -1234.5},
      {int64_t{360}, "@n-05", "00360", int64_t{360}},
      {int64_t{-5}, "@n-05", "-0005", int64_t{-5}},
      {int64_t{123456}, "@n-05", "#####", Value{}},
      // Rounding to the picture's decimals, halves away from zero.
      {3.14159, "@N7.3", "  3.142", 3.142},
      {2.0005, "@n7.3", "  2.001", 2.001},
      {12345.678, "@N7.3", "#######", Value{}},
      {2.675, "@n-9.2", "     2.68", 2.68},
      {-2.675, "@n-9.2", "    -2.68", -2.68},
      {1.005, "@n-9.2", "     1.01", 1.01},
      {999.995, "@n-9.2", " 1,000.00", 1000.0},
      {1234567.0, "@n-9.2", "#########", Value{}},
      {2.5, "@n12", "           3", int64_t{3}},
      {-2.5, "@n12", "          -3", int64_t{-3}},
      {int64_t{1234567}, "@n12", "   1,234,567", int64_t{1234567}},
      // Blank when zero, also for what rounds to zero.
      {0.0, "@n-15.4b", Spaces(15), 0.0},
      {-0.00004, "@n-15.4b", Spaces(15), 0.0},
      {1.00005, "@n-15.4b", "         1.0001", 1.0001},
      {-12.5, "@n-15.4b", "       -12.5000", -12.5},
      // A negative keeps its sign even when the picture has no sign indicator.
      {1234567.5, "@N14.2", "  1,234,567.50", 1234567.5},
      {-1234567.5, "@N14.2", " -1,234,567.50", -1234567.5},
      {-0.001, "@N14.2", "          0.00", 0.0},
      // Other sign, fill, grouping, decimal and currency forms.
      {-5.0, "@n(10.2)", "    (5.00)", -5.0},
      {-42.0, "@n10.2-", "    42.00-", -42.0},
      {1234.5, "@n12`2", "    1.234,50", 1234.5},
      {1234.5, "@n12_`2", "    1 234,50", 1234.5},
      {1234.5, "@n12.`2", "    1.234,50", 1234.5},
      {1234.5, "@n12v2", "      123450", 1234.5},
      {1234.5, "@n_12.2", "     1234.50", 1234.5},
      {1234.5, "@n*12.2", "****1,234.50", 1234.5},
      {-1234.5, "@n$-12.2", "  $-1,234.50", -1234.5},
      {1234.5, "@n12.2~ Bs~", " 1,234.50 Bs", 1234.5},
      // A DECIMAL's text keeps digits a double would lose.
      {std::string("12345678901234.56"), "@n-22.2", " 12,345,678,901,234.56", 12345678901234.56},
      // Text: padded or cut to the width, in characters.
      {std::string("Pérez Núñez"), "@s20", "Pérez Núñez" + Spaces(9), std::string("Pérez Núñez") + Spaces(9)},
      {std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), "@s20", "ABCDEFGHIJKLMNOPQRST",
       std::string("ABCDEFGHIJKLMNOPQRST")},
      {std::string("ñandú"), "@S4", "ñand", std::string("ñand")},
      {std::string("x"), "@s2@8L", "x ", std::string("x ")},
      {int64_t{7}, "@s3", "7  ", std::string("7  ")},
      // Dates: separators, zero-padded day and month, Spanish month names.
      {dec31, "@d6.", "31.12.2026", dec31},
      {mar5, "@D6.", "05.03.2026", mar5},
      {dec31, "@D12", "20261231", dec31},
      {int64_t{0}, "@d6.", Spaces(10), int64_t{0}},
      {int64_t{0}, "@D12", Spaces(8), int64_t{0}},
      {mar5, "@d1", "03/05/26", mar5},
      {mar5, "@d2-", "03-05-2026", mar5},
      {mar5, "@d3", "Mar 05,2026", mar5},
      {dec31, "@d4", "Diciembre 31, 2026", dec31},
      {mar5, "@d5`", "05,03,26", mar5},
      {mar5, "@d6", "05/03/2026", mar5},
      {mar5, "@d6_", "05 03 2026", mar5},
      {dec31, "@d7", "31 Dic 26", dec31},
      {dec31, "@d8", "31 Dic 2026", dec31},
      {mar5, "@d9", "26/03/05", mar5},
      {mar5, "@d10-", "2026-03-05", mar5},
      {mar5, "@d11", "260305", mar5},
      {mar5, "@d13", "03/26", DateFromParts(3, 1, 2026)},
      {mar5, "@d14", "03/2026", DateFromParts(3, 1, 2026)},
      {mar5, "@d15", "26/03", DateFromParts(3, 1, 2026)},
      {mar5, "@d16.", "2026.03", DateFromParts(3, 1, 2026)},
      {mar5, "@d17", "05/03/2026", mar5},
      {mar5, "@d6.@8L", "05.03.2026", mar5},
      {std::string("2026-12-31"), "@d6.", "31.12.2026", dec31},
      // Times: seconds are cut, not rounded; twelve-hour forms.
      {t173005, "@t1", "17:30", t1730},
      {t173005, "@t2", "1730", t1730},
      {t173005, "@t3", "05:30PM", t1730},
      {t173005, "@t4", "17:30:05", t173005},
      {t173005, "@t4.", "17.30.05", t173005},
      {t173005, "@t5", "173005", t173005},
      {t173005, "@t6", "05:30:05PM", t173005},
      {TimeFromParts(0, 15, 59, 99), "@T3", "12:15AM", TimeFromParts(0, 15, 0)},
      {TimeFromParts(12, 0, 0), "@t3", "12:00PM", TimeFromParts(12, 0, 0)},
      {int64_t{0}, "@t1", Spaces(5), int64_t{0}},
      // No picture: the plain text.
      {1234.5, "", "1234.5", std::string("1234.5")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("picture ") + c.picture + ", value " + ValueToText(c.value));
    EXPECT_EQ(Format(c.value, c.picture), c.text);
    ExpectDeformat(c.text, c.picture, c.back);
  }
}

// Text a clerk types: separators may be missing or different, but anything that
// is not a value of the picture is refused.
TEST(PictureTest, DeformatAcceptsTypedTextAndRefusesBadText) {
  const int64_t dec31 = DateFromParts(12, 31, 2026);
  struct Case {
    const char* text;
    const char* picture;
    Value back;
  };
  const std::vector<Case> cases = {
      {"1234.56", "@n-14.2", 1234.56},
      {"  -1,234.56  ", "@n-14.2", -1234.56},
      {"(5.00)", "@n-9.2", -5.0},
      {"", "@n-15.4b", 0.0},
      {"", "@n12", int64_t{0}},
      {"12.5", "@n12", 12.5},
      {"12a", "@n-9.2", Value{}},
      {"1.2.3", "@n-9.2", Value{}},
      {"-", "@n-9.2", Value{}},
      {"1,234.56", "@n12`2", Value{}},  // a period is not the decimal comma
      {"31/12/2026", "@d6.", dec31},
      {"31122026", "@d6", dec31},
      {"311226", "@d6", dec31},
      {"31/12/26", "@d6", dec31},
      {"31 DIC 2026", "@d8", dec31},
      {"31 diciembre 2026", "@d8", dec31},
      {"   ", "@d6.", int64_t{0}},
      {"31/13/2026", "@d6", Value{}},
      {"29/02/2026", "@d6", Value{}},
      {"31/12", "@d6", Value{}},
      {"31/12/2026/1", "@d6", Value{}},
      {"hoy", "@d6", Value{}},
      {"31 Foo 2026", "@d8", Value{}},
      {"17:30", "@t1", TimeFromParts(17, 30, 0)},
      {"5:30 pm", "@t3", TimeFromParts(17, 30, 0)},
      {"1730", "@t1", TimeFromParts(17, 30, 0)},
      {"17.30.05", "@t4", TimeFromParts(17, 30, 5)},
      {"25:00", "@t1", Value{}},
      {"17:60", "@t1", Value{}},
      {"13:00PM", "@t3", Value{}},
      {"17:30:05:01", "@t4", Value{}},
      {"Pérez  ", "@s20", std::string("Pérez  ")},
  };
  for (const Case& c : cases) ExpectDeformat(c.text, c.picture, c.back);
}

struct Line : FieldGroup {
  Line() : FieldGroup("LIN") {}
  DecimalField amount{this, "AMOUNT", 16, 2};
  DateField when{this, "WHEN"};
  StringField code{this, "CODE", 4};
  LongField count{this, "COUNT"};
};

TEST(PictureTest, FormatsFieldsAndPlainArguments) {
  Line line;
  EXPECT_EQ(FormatField(line.when, "@d6."), Spaces(10));  // a null date is blank
  EXPECT_EQ(FormatField(line.amount, "@n-14.2"), "          0.00");
  line.amount = Decimal::Parse("98765432109876.55", 2).value();
  EXPECT_EQ(FormatField(line.amount, "@n-22.2"), " 98,765,432,109,876.55");
  line.code = "AB";
  EXPECT_EQ(FormatField(line.code, "@s3"), "AB ");
  line.count = -7;
  EXPECT_EQ(FormatField(line.count, "@n-05"), "-0007");

  EXPECT_EQ(Format(5, "@n-05"), "00005");
  EXPECT_EQ(Format(int16_t{-3}, "@n4"), "  -3");
  EXPECT_EQ(Format(2.5, "@n3"), "  3");
  EXPECT_EQ(Format("ab", "@s3"), "ab ");
  EXPECT_EQ(Format(std::string("ab"), "@s1"), "a");
  EXPECT_EQ(Format(Decimal(-250, 2), "@n(8.2)"), "  (2.50)");
}

}  // namespace
}  // namespace koru

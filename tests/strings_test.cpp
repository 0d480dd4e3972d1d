#include "platform/runtime/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

namespace koru {
namespace {

TEST(StringsTest, CaseAndClipWorkOnSpanishText) {
  EXPECT_EQ(Upper("áéíóú üñ año Ça x÷y"), "ÁÉÍÓÚ ÜÑ AÑO ÇA X÷Y");
  EXPECT_EQ(Lower("ÁÉÍÓÚ ÜÑ AÑO ×"), "áéíóú üñ año ×");
  EXPECT_EQ(Upper("€ 5"), "€ 5");  // characters outside Latin-1 pass unchanged
  EXPECT_EQ(Clip("Núñez   "), "Núñez");
  EXPECT_EQ(Clip("   "), "");
}

// One character to trim and a set of them trim alike, at either end.
TEST(StringsTest, TrimTakesOneCharacterOrASet) {
  struct Case {
    std::string_view text, chars, leading, trailing;
  } const cases[] = {
      {"  ab  ", " ", "ab  ", "  ab"},
      {"      ", " ", "", ""},
      {"", " ", "", ""},
      {"xxabx", "x", "abx", "xxab"},
      {" \t a b\t ", " \t", "a b\t ", " \t a b"},
      {"ab", " \t", "ab", "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + "|" + std::string(c.chars));
    EXPECT_EQ(TrimLeading(c.text, c.chars), c.leading);
    EXPECT_EQ(TrimTrailing(c.text, c.chars), c.trailing);
  }
}

TEST(StringsTest, PositionsCountCharacters) {
  EXPECT_EQ(Sub("Peñaloza", 3, 3), "ñal");
  EXPECT_EQ(Sub("Peñaloza", -4, 2), "lo");
  EXPECT_EQ(Sub("Peñaloza", 7, 10), "za");
  EXPECT_EQ(Sub("Peñaloza", 0, 3), "Pe");
  EXPECT_EQ(Sub("Peñaloza", 9, 1), "");
  EXPECT_EQ(Sub("Peñaloza", 2, 0), "");

  EXPECT_EQ(InString("lo", "Peñaloza"), 5u);
  EXPECT_EQ(InString("a", "Peñaloza", 1, 5), 8u);
  EXPECT_EQ(InString("x", "Peñaloza"), 0u);
  EXPECT_EQ(InString("", "Peñaloza"), 0u);
  EXPECT_EQ(InString("GHI", "ABC,DEF,GHI", 4), 3u);  // step numbers, not positions
  EXPECT_EQ(InString("C,D", "ABC,DEF,GHI", 4), 0u);  // matches only at step starts
}

TEST(StringsTest, JustifyAndRepeat) {
  EXPECT_EQ(Left("  ñu"), "ñu  ");
  EXPECT_EQ(Left("  ñu", 5), "ñu   ");
  EXPECT_EQ(Left("  abcdef", 3), "abc");
  EXPECT_EQ(Right("ñu  "), "  ñu");
  EXPECT_EQ(Right("ñu", 5), "   ñu");
  EXPECT_EQ(Right("  abc ", 3), "abc");
  EXPECT_EQ(Right("abcdef", 3), "abc");
  EXPECT_EQ(All("-", 5), "-----");
  EXPECT_EQ(All("ño", 5), "ñoñoñ");
  EXPECT_EQ(All("", 3), "   ");
}

TEST(StringsTest, Numeric) {
  for (const char* yes : {"12", " -12.50 ", "+.5", "7."}) EXPECT_TRUE(Numeric(yes)) << yes;
  for (const char* no : {"", " ", "-", ".", "1,000", "1.2.3", "12a", "1e5", "- 5"})
    EXPECT_FALSE(Numeric(no)) << no;
}

TEST(StringsTest, RecordTextsReadAsValues) {
  // Blanks around a number count for nothing; anything else reads as 0.
  const std::pair<const char*, double> numbers[] = {{" 12.5  ", 12.5}, {"-3", -3}, {"", 0},     {"   ", 0},
                                                    {"1,5", 0},        {"12a", 0}, {"0x10", 0}, {"inf", 0}};
  for (const auto& [text, value] : numbers) EXPECT_EQ(AsNumber(text), value) << text;
  // A byte keeps the whole part modulo 256, a negative one wrapping round.
  const std::pair<const char*, int> bytes[] = {
      {"7.9", 7}, {"300", 44}, {"-1", 255}, {"100000000000000000000", 0}, {"x", 0}};
  for (const auto& [text, value] : bytes) EXPECT_EQ(AsByte(text), value) << text;
  EXPECT_TRUE(Blank("   "));
  EXPECT_FALSE(Blank(" a"));
  // The two readings of a yes flag differ only on the small "s".
  EXPECT_TRUE(IsS("S  "));
  EXPECT_TRUE(IsS("s"));
  EXPECT_FALSE(IsS(" S"));
  EXPECT_TRUE(IsCapitalS("S "));
  EXPECT_FALSE(IsCapitalS("s"));
  EXPECT_EQ(Comparable("  c01 ñ  "), "C01 Ñ");
  EXPECT_EQ(Comparable("   "), "");
}

TEST(StringsTest, Latin1RoundTripAndUnrepresentableCharacters) {
  const std::string latin1 =
      "Pe\xF1"
      "a \xC1"
      "rea";  // "Peña Área" in Latin-1
  EXPECT_EQ(Latin1ToUtf8(latin1), "Peña Área");
  EXPECT_EQ(Utf8ToLatin1("Peña Área"), latin1);
  EXPECT_EQ(Utf8ToLatin1("5€ ok"), "5? ok");
  EXPECT_EQ(Utf8ToLatin1("a\xC3"
                         "b"),
            "a?b");  // truncated sequence
  EXPECT_EQ(Utf8ToLatin1("a\xE2\x82"
                         "b"),
            "a?b");                          // one '?' per broken character
  EXPECT_EQ(Utf8ToLatin1("\xC0\xB1"), "?");  // overlong form of '1'
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  EXPECT_EQ(Utf8ToLatin1(Latin1ToUtf8(all)), all);
}

}  // namespace
}  // namespace koru

/*
 * Checks how typed fields take, hold and give back values, and how the decimal type beneath them
 * treats its limits. Sample and Wide hand themselves to their fields as owner, which is how a
 * group can later find a field by name or copy its fields to another group. The first tests assign
 * in code, where a text is cut or padded to its width. The range tests then take numbers that do
 * not fit, first typed through a Control bound to a field, then given straight to Decimal and to
 * FromValue. Each test builds its own groups, so no state passes between tests.
 */
#include "platform/runtime/field.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/runtime/control.h"

namespace koru {
namespace {

struct Sample : FieldGroup {
  Sample() : FieldGroup("SMP") {}
  CStringField code{this, "CODE", 5};
  StringField flag{this, "FLAG", 3};
  RealField amount{this, "AMOUNT"};
  DecimalField money{this, "MONEY", 14, 2};
  DateField when{this, "WHEN"};
  ShortField count{this, "COUNT"};
};

TEST(FieldTest, WidthsNullsAndNames) {
  Sample s;
  EXPECT_TRUE(s.code.is_null());
  s.code = "ABCDEFG";
  EXPECT_EQ(s.code.value(), "ABCD");  // CSTRING(5) holds four characters
  s.code = "ñandú";
  EXPECT_EQ(s.code.value(), "ñand");  // counted in characters, not bytes
  s.flag = "x";
  EXPECT_EQ(s.flag.value(), "x  ");
  // 2.675 has no exact double and the nearest one lies just below it, so rounding the exact binary
  // value would give 2.67. Both signs are expected to round the half as written, away from zero.
  s.money = 2.675;
  EXPECT_EQ(s.money.Text(), "2.68");
  s.money = -2.675;
  EXPECT_EQ(s.money.Text(), "-2.68");
  EXPECT_FALSE(s.code.is_null());
  s.Clear();
  EXPECT_TRUE(s.code.is_null());
  EXPECT_EQ(s.flag.value(), "   ");
  // Clear left the field null with an empty text. Marking it not null keeps the text empty but
  // makes ToValue give an empty string instead of a null.
  s.code.MarkNotNull();
  EXPECT_EQ(s.code.ToValue(), Value{std::string()});
  // The lookup ignores letter case and accepts the group's prefix. With a foreign prefix it finds
  // nothing, although the group does have an AMOUNT.
  EXPECT_EQ(s.FindField("smp:amount"), &s.amount);
  EXPECT_EQ(s.FindField("OTHER:AMOUNT"), nullptr);
  EXPECT_EQ(s.amount.QualifiedName(), "SMP:AMOUNT");
  s.when = 0;
  EXPECT_TRUE(IsNull(s.when.ToValue()));  // day 0 is no date
}

TEST(FieldTest, CopyBetweenGroups) {
  Sample a, b;
  a.code = "X1";
  a.amount = 12.5;
  a.when.FromValue(Value{std::string("2026-02-28")});
  b.CopyFrom(a);
  EXPECT_EQ(b.code.value(), "X1");
  EXPECT_DOUBLE_EQ(b.amount, 12.5);
  EXPECT_EQ(b.when.value(), a.when.value());
  // The count was never set in a: the copy keeps it null and does not turn it into a zero.
  EXPECT_TRUE(b.count.is_null());
  b.code = a.code;  // value assignment between fields copies the value
  EXPECT_EQ(b.code.value(), "X1");
}

struct Wide : FieldGroup {
  Wide() : FieldGroup("W") {}
  // Nine digits in all, two of them decimals, so 9999999.99 is the widest value. The picture of an
  // entry may let more through, and then the field's own width decides.
  DecimalField pay{this, "PAY", 9, 2};
  RealField rate{this, "RATE"};
  LongField id{this, "ID"};
  ShortField small{this, "SMALL"};
  UShortField usmall{this, "USMALL"};
  ByteField tiny{this, "TINY"};
};

// Typed into an entry: a value too wide for its field is refused like bad
// text, and the field keeps the value it had.
TEST(FieldRangeTest, AnEntryRefusesAValueTooWideForItsField) {
  struct Case {
    const char* field;
    const char* picture;
    std::string typed;
    bool taken;
    const char* held;  // the field's text afterwards; "" when not checked
  };
  // Each case starts from a field holding 1, so a refusal leaves 1, or 1.00 in PAY. The width is
  // tested after rounding: 9999999.995 becomes 10000000.00 and is refused, while -2147483648.4
  // becomes the lowest 32-bit integer and is taken.
  const Case cases[] = {
      {"PAY", "@n-14.2", "9999999.99", true, "9999999.99"},
      {"PAY", "@n-14.2", "-9999999.99", true, "-9999999.99"},
      {"PAY", "@n-14.2", "10000000", false, "1.00"},
      {"PAY", "@n-14.2", "99999999999999999999", false, "1.00"},
      {"PAY", "@n-30", "99999999999999999999", false, "1.00"},
      {"PAY", "@n-14.2", "9999999.995", false, "1.00"},        // rounds past the width
      {"RATE", "@n-30.2", std::string(400, '9'), false, "1"},  // beyond a double
      {"RATE", "@n-30.2", std::string(300, '9'), true, ""},
      {"ID", "@n-14", "2147483647", true, "2147483647"},
      {"ID", "@n-14", "2147483648", false, "1"},
      {"ID", "@n-30", "99999999999999999999", false, "1"},
      {"ID", "@n-14.2", "-2147483648.4", true, "-2147483648"},
      {"SMALL", "@n-7", "-32768", true, "-32768"},
      {"SMALL", "@n-7", "32768", false, "1"},
      {"USMALL", "@n-7", "65535", true, "65535"},
      {"USMALL", "@n-7", "-1", false, "1"},
      {"TINY", "@n3", "255", true, "255"},
      {"TINY", "@n3", "256", false, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.picture + " " + c.typed);
    Wide w;
    Field* field = w.FindField(c.field);
    ASSERT_NE(field, nullptr);
    field->SetNumber(1);
    Control entry(1, ControlKind::kEntry, std::string("?W:") + c.field, 0);
    entry.use = field;
    entry.picture = c.picture;
    entry.value_text = c.typed;
    EXPECT_EQ(entry.TakeValueText(), c.taken);
    if (*c.held) {
      EXPECT_EQ(field->Text(), c.held);
    }
  }
}

// Conversions in code never leave their range: no wrap through a cast of an
// out-of-range double, no overflow in decimal arithmetic.
TEST(FieldRangeTest, ConversionsCheckTheirRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(Decimal::FromDoubleChecked(1e19, 2).has_value());
  // -1e17 would fit in 64 bits as a whole number, but two decimals make it -1e19 units, past the
  // lower limit of about -9.22e18.
  EXPECT_FALSE(Decimal::FromDoubleChecked(-1e17, 2).has_value());
  EXPECT_FALSE(Decimal::FromDoubleChecked(nan, 2).has_value());
  EXPECT_FALSE(Decimal::FromDoubleChecked(inf, 0).has_value());
  EXPECT_EQ(Decimal::FromDoubleChecked(-12.345, 2)->ToText(), "-12.35");
  EXPECT_EQ(Decimal::FromDouble(nan, 2).ToText(), "0.00");
  // Where the checked conversion gives no value, the unchecked one stops at the nearest limit, and
  // it turns a NaN into zero.
  EXPECT_EQ(Decimal::FromDouble(1e30, 2).units(), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(Decimal::FromDouble(-inf, 2).units(), std::numeric_limits<int64_t>::min());
  EXPECT_FALSE(Decimal::Parse("99999999999999999999", 2).has_value());
  // The same digits pass or fail by their sign: they make 9223372036854775808 units, one more than
  // the 64-bit maximum but exactly the minimum when negative.
  EXPECT_FALSE(Decimal::Parse("92233720368547758.08", 2).has_value());
  EXPECT_EQ(Decimal::Parse("-92233720368547758.08", 2)->units(), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(Decimal(std::numeric_limits<int64_t>::max(), 0).Rescaled(4).units(),
            std::numeric_limits<int64_t>::max());
  EXPECT_EQ(Decimal(-25, 1).Rescaled(0).units(), -3);
  EXPECT_TRUE(Decimal(std::numeric_limits<int64_t>::max(), 0) ==
              Decimal(std::numeric_limits<int64_t>::max(), 0));
  // Equal units at different scales are values a hundredfold apart. Comparing through Rescaled
  // would go wrong here, because the left side would stop at the maximum and look equal to the
  // right.
  EXPECT_FALSE(Decimal(std::numeric_limits<int64_t>::max(), 0) ==
               Decimal(std::numeric_limits<int64_t>::max(), 2));
  EXPECT_TRUE(Decimal(150, 2) == Decimal(15, 1));

  Wide w;
  for (const Value& v : {Value{1e300}, Value{-inf}, Value{nan}, Value{std::string(25, '9')}}) {
    w.id.FromValue(v);  // an integer field is never assigned through an undefined cast
    w.pay.FromValue(v);
    EXPECT_FALSE(w.id.Fits(v));
    EXPECT_FALSE(w.pay.Fits(v));
  }
  EXPECT_FALSE(w.rate.Fits(Value{nan}));
  EXPECT_TRUE(w.rate.Fits(Value{1e300}));
  EXPECT_TRUE(w.pay.Fits(Value{}));
}

}  // namespace
}  // namespace koru

#include "platform/runtime/field.h"

#include <gtest/gtest.h>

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
  s.money = 2.675;
  EXPECT_EQ(s.money.Text(), "2.68");
  s.money = -2.675;
  EXPECT_EQ(s.money.Text(), "-2.68");
  EXPECT_FALSE(s.code.is_null());
  s.Clear();
  EXPECT_TRUE(s.code.is_null());
  EXPECT_EQ(s.flag.value(), "   ");
  s.code.MarkNotNull();
  EXPECT_EQ(s.code.ToValue(), Value{std::string()});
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
  EXPECT_TRUE(b.count.is_null());
  b.code = a.code;  // value assignment between fields copies the value
  EXPECT_EQ(b.code.value(), "X1");
}

}  // namespace
}  // namespace koru

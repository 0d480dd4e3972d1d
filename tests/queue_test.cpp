#include "platform/runtime/queue.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/runtime/strings.h"

namespace koru {
namespace {

struct Entry : FieldGroup {
  Entry() : FieldGroup("QTS") {}
  StringField code{this, "CODE", 4};
  CStringField name{this, "NAME", 20};
  DecimalField amount{this, "AMOUNT", 12, 2};
  LongField id{this, "ID"};
};

class QueueTest : public ::testing::Test {
 protected:
  void Add(const char* code, const char* name, double amount, int id) {
    e.code = code;
    e.name = name;
    e.amount = amount;
    e.id = id;
    q.Add();
  }
  // The ids of all rows in queue order (loads each row into the buffer).
  std::vector<int> Ids() {
    std::vector<int> ids;
    for (size_t i = 1; i <= q.Records(); ++i) {
      EXPECT_TRUE(q.Get(i));
      ids.push_back(e.id);
    }
    return ids;
  }

  Entry e;
  Queue q{e};
};

TEST_F(QueueTest, AddGetPutByPosition) {
  Add("A", "Ana", 1, 1);
  Add("B", "Beto", 2, 2);
  Add("C", "Carla", 3, 3);
  EXPECT_EQ(q.Pointer(), 3u);
  Add("X", "Ximena", 9, 9);  // appended, then moved by inserting at 2 below
  ASSERT_TRUE(q.Get(4));
  e.id = 4;
  q.Add(2);
  EXPECT_EQ(q.Pointer(), 2u);
  q.Add(0);   // 0 appends
  q.Add(99);  // past the end appends
  EXPECT_EQ(Ids(), (std::vector<int>{1, 4, 2, 3, 9, 4, 4}));

  ASSERT_TRUE(q.Get(3));
  EXPECT_EQ(e.name.value(), "Beto");
  EXPECT_EQ(e.code.value(), "B   ");
  e.amount = 20.5;
  ASSERT_TRUE(q.Put());
  ASSERT_TRUE(q.Get(1));
  ASSERT_TRUE(q.Get(3));
  EXPECT_EQ(e.amount.Text(), "20.50");
  EXPECT_EQ(q.error_code(), 0);
}

TEST_F(QueueTest, OutOfRangeLeavesTheBufferAndReportsEntryNotFound) {
  EXPECT_FALSE(q.Get(1));  // empty queue
  EXPECT_EQ(q.error_code(), kEntryNotFound);
  EXPECT_FALSE(q.Put());  // nothing read yet
  EXPECT_FALSE(q.Delete());
  Add("A", "Ana", 1, 1);
  Add("B", "Beto", 2, 2);
  for (size_t bad : {size_t{0}, size_t{3}}) {
    EXPECT_FALSE(q.Get(bad));
    EXPECT_EQ(q.error_code(), kEntryNotFound);
    EXPECT_EQ(q.error_text(), "Entry Not Found");
    EXPECT_EQ(e.id, 2);  // still the last row added
    EXPECT_EQ(q.Pointer(), 2u);
  }
  ASSERT_TRUE(q.Get(1));
  EXPECT_EQ(q.error_code(), 0);
}

TEST_F(QueueTest, DeleteAndFree) {
  for (int i = 1; i <= 4; ++i) Add("A", "N", i, i);
  ASSERT_TRUE(q.Get(2));
  ASSERT_TRUE(q.Delete());
  EXPECT_EQ(q.Records(), 3u);
  EXPECT_EQ(q.Pointer(), 0u);
  // The deleted row is gone: a Put or a second Delete must not hit its neighbour.
  EXPECT_FALSE(q.Put());
  EXPECT_FALSE(q.Delete());
  EXPECT_EQ(q.error_code(), kEntryNotFound);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 3, 4}));

  q.Free();
  EXPECT_EQ(q.Records(), 0u);
  EXPECT_EQ(q.Pointer(), 0u);
  EXPECT_EQ(e.id, 4);  // the buffer keeps its values
  EXPECT_FALSE(q.Get(1));
}

TEST_F(QueueTest, SortsByTextAndNumberKeysStably) {
  // Amounts 10 and 9 catch a text comparison of numbers; "b" and "b " must tie.
  Add("B", "b ", 9, 1);
  Add("A", "z", 1, 2);
  Add("B", "b", 10, 3);
  Add("B", "a", 10, 4);
  Add("A", "z", 1, 5);
  Add("B", "b", 9, 6);

  q.Sort({{&e.code}, {&e.amount, true}});
  EXPECT_EQ(Ids(), (std::vector<int>{2, 5, 3, 4, 1, 6}));
  q.Sort({{&e.code, true}, {&e.name}, {&e.amount}});
  EXPECT_EQ(Ids(), (std::vector<int>{4, 1, 6, 3, 2, 5}));
  q.Sort({{&e.amount}});
  EXPECT_EQ(Ids(), (std::vector<int>{2, 5, 1, 6, 4, 3}));  // stable among equals
}

TEST_F(QueueTest, AddSortedKeepsTheOrder) {
  SortOrder by_code_amount_desc = {{&e.code}, {&e.amount, true}};
  Add("B", "", 5, 1);
  Add("A", "", 1, 2);
  // On an unsorted queue the row goes before the first row that sorts after it.
  e.code = "A";
  e.amount = 3;
  e.id = 3;
  q.AddSorted(by_code_amount_desc);
  EXPECT_EQ(q.Pointer(), 1u);

  q.Sort(by_code_amount_desc);
  for (auto [code, amount, id] :
       {std::tuple{"B", 7.0, 4}, std::tuple{"A", 1.0, 5}, std::tuple{"C", 0.0, 6}, std::tuple{"A", 2.0, 7}}) {
    e.code = code;
    e.amount = amount;
    e.id = id;
    q.AddSorted(by_code_amount_desc);
  }
  // Equal keys (A, 1) keep arrival order: 2 came before 5.
  EXPECT_EQ(Ids(), (std::vector<int>{3, 7, 2, 5, 4, 1, 6}));
}

TEST_F(QueueTest, GetByKeyFindsTheFirstMatchSortedOrNot) {
  // Many rows with repeated keys; the answer must be the first matching row in
  // queue order whether the search is linear or binary.
  for (int i = 0; i < 300; ++i) {
    std::string code(1, static_cast<char>('A' + (i * 7) % 5));
    Add(code.c_str(), "", (i * 13) % 11, i);
  }
  auto first_match = [&](const std::string& code, double amount) {
    for (size_t r = 1; r <= q.Records(); ++r) {
      q.Get(r);
      if (Clip(e.code.value()) == code && e.amount == amount) return static_cast<int>(e.id);
    }
    return -1;
  };
  auto check_all = [&] {
    for (char c : std::string("ABCDEF")) {
      for (int amount = 0; amount <= 11; ++amount) {
        int expected = first_match(std::string(1, c), amount);
        e.code = std::string(1, c);
        e.amount = amount;
        e.id = -99;
        bool found = q.GetByKey({&e.code, &e.amount});
        EXPECT_EQ(found, expected >= 0) << c << " " << amount;
        if (found) {
          EXPECT_EQ(static_cast<int>(e.id), expected) << c << " " << amount;
        } else {
          EXPECT_EQ(q.error_code(), kEntryNotFound);
          EXPECT_EQ(e.id, -99);
        }
      }
    }
  };
  check_all();  // unsorted: linear search
  q.Sort({{&e.amount, true}, {&e.code}, {&e.id, true}});
  check_all();  // sorted on the key fields (other order, mixed directions): binary search
  // Changing a key through Put breaks the order; the search must still be right.
  ASSERT_TRUE(q.Get(1));
  e.amount = 0;
  ASSERT_TRUE(q.Put());
  check_all();
}

TEST_F(QueueTest, GetByKeyIgnoresTrailingBlanks) {
  Add("A", "Ana", 1, 1);
  Add("A", "Ana María", 1, 2);
  e.name = "Ana María   ";
  ASSERT_TRUE(q.GetByKey({&e.name}));
  EXPECT_EQ(e.id, 2);
  EXPECT_EQ(q.Pointer(), 2u);
  e.name = "ana";
  EXPECT_FALSE(q.GetByKey({&e.name}));  // codes keep their case
}

TEST_F(QueueTest, AFieldOfAnotherBufferIsRejected) {
  Entry other;
  EXPECT_THROW(q.Sort({{&other.code}}), std::logic_error);
  EXPECT_THROW(q.GetByKey({&other.code}), std::logic_error);
}

}  // namespace
}  // namespace koru

// Prepared statements of a connection on the engine under test: the cache by
// statement text (hits, eviction, a statement never lent twice, a statement
// kept across a change of its table), the remembered table probes, and the
// numbers no column may store.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "fixtures/test_database.h"
#include "platform/data/file_manager.h"
#include "platform/data/schema.h"

namespace koru {
namespace {

struct Item : Record {
  Item() : Record("PST", "PST") {}
  LongField ID{this, "ID"};
  CStringField CODE{this, "CODE", 11};
  RealField RATE{this, "RATE"};
  DecimalField PAY{this, "PAY", 9, 2};
  Key PSTID{this, "PSTID", {&ID}, Key::kAutoNumber};
};

class PreparedStatementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    conn = db.Connect();
    ASSERT_TRUE(conn);
    ASSERT_TRUE(EnsureTable(*conn, item)) << conn->error().message;
    ASSERT_TRUE(conn->Execute("INSERT INTO PST (CODE, RATE, PAY) VALUES ('A', 1.5, 10.25), ('B', 2, 3)"));
  }

  std::vector<std::string> Codes(Statement& stmt) {
    std::vector<std::string> out;
    while (stmt.Next() == Statement::Step::kRow) out.push_back(ValueToText(stmt.Column(0)));
    return out;
  }

  testing::TestDatabase db;
  std::unique_ptr<Connection> conn;
  Item item;
};

TEST_F(PreparedStatementTest, TheCacheLendsEachStatementToOneUserAtATime) {
  const std::string sql = "SELECT CODE FROM PST ORDER BY CODE";
  const StatementCache& cache = conn->statement_cache();
  CachedStatement first = conn->PrepareCached(sql);
  ASSERT_TRUE(first) << conn->error().message;
  EXPECT_FALSE(first.kept());
  ASSERT_EQ(first->Next(), Statement::Step::kRow);  // a live cursor
  {
    // Asked again while the first is read: a statement of its own.
    CachedStatement second = conn->PrepareCached(sql);
    ASSERT_TRUE(second);
    EXPECT_NE(second.get(), first.get());
    EXPECT_EQ(Codes(*second), (std::vector<std::string>{"A", "B"}));
  }
  EXPECT_EQ(ValueToText(first->Column(0)), "A");  // the first cursor did not move
  ASSERT_EQ(first->Next(), Statement::Step::kRow);
  EXPECT_EQ(ValueToText(first->Column(0)), "B");
  first.GiveBack();
  EXPECT_EQ(cache.size(), 1u);  // two given back, one kept

  const uint64_t hits = cache.hits();
  CachedStatement again = conn->PrepareCached(sql);
  EXPECT_TRUE(again.kept());
  EXPECT_EQ(cache.hits(), hits + 1);
  EXPECT_EQ(cache.size(), 0u);                                     // out on loan
  EXPECT_EQ(Codes(*again), (std::vector<std::string>{"A", "B"}));  // reset when given back

  // A refused text is not kept and says why.
  CachedStatement bad = conn->PrepareCached("SELECT NOPE FROM PST");
  EXPECT_FALSE(bad);
  EXPECT_FALSE(conn->error().ok());
}

TEST_F(PreparedStatementTest, TheLeastRecentlyUsedStatementIsEvicted) {
  const StatementCache& cache = conn->statement_cache();
  const size_t capacity = StatementCache::kDefaultCapacity;
  auto text = [](size_t i) { return "SELECT CODE FROM PST WHERE ID > " + std::to_string(i); };
  for (size_t i = 0; i < capacity + 2; ++i) ASSERT_TRUE(conn->PrepareCached(text(i))) << i;
  EXPECT_EQ(cache.size(), capacity);
  EXPECT_EQ(cache.evictions(), 2u);
  EXPECT_FALSE(conn->PrepareCached(text(0)).kept());  // the oldest went first
  EXPECT_TRUE(conn->PrepareCached(text(capacity + 1)).kept());
}

TEST_F(PreparedStatementTest, AKeptStatementFollowsAChangeOfItsTable) {
  const std::string sql = "SELECT * FROM PST ORDER BY ID";
  {
    CachedStatement stmt = conn->PrepareCached(sql);
    ASSERT_TRUE(stmt);
    ASSERT_EQ(stmt->Next(), Statement::Step::kRow);
    EXPECT_EQ(stmt->ColumnCount(), 4);
  }
  auto other = db.Connect();
  ASSERT_TRUE(other->Execute("ALTER TABLE PST ADD COLUMN EXTRA INTEGER")) << other->error().message;
  ASSERT_TRUE(other->Execute("UPDATE PST SET EXTRA = 7"));
  CachedStatement stmt = conn->PrepareCached(sql);
  ASSERT_TRUE(stmt.kept());
  ASSERT_EQ(stmt->Next(), Statement::Step::kRow) << stmt->error().message;
  ASSERT_EQ(stmt->ColumnCount(), 5);
  EXPECT_EQ(ValueToText(stmt->Column(4)), "7");
}

TEST_F(PreparedStatementTest, ATableOpenedAgainIsNeitherProbedNorPreparedAgain) {
  ErrorStatus status;
  FileManager file(*conn, item, status);
  auto fetch_first = [&] {
    item.Clear();
    item.ID = 1;
    return file.TryFetch(item.PSTID);
  };
  ASSERT_EQ(file.Open(), kLevelBenign);
  EXPECT_TRUE(conn->TableKnown("PST"));
  ASSERT_EQ(fetch_first(), kLevelBenign);
  file.Close();
  const uint64_t misses = conn->statement_cache().misses();
  ASSERT_EQ(file.Open(), kLevelBenign);
  ASSERT_EQ(fetch_first(), kLevelBenign);
  EXPECT_EQ(item.CODE.value(), "A");
  EXPECT_EQ(conn->statement_cache().misses(), misses);  // no probe, and the fetch was kept
  file.Close();

  // A table that went away is found out by the first statement that needs it,
  // and the next opening asks the database again.
  ASSERT_TRUE(db.Connect()->Execute("DROP TABLE PST"));
  ASSERT_EQ(file.Open(), kLevelBenign);
  EXPECT_EQ(fetch_first(), kLevelNotify);
  EXPECT_EQ(status.code(), kFileSystemError);
  EXPECT_FALSE(conn->TableKnown("PST"));
  file.Close();
  EXPECT_EQ(file.Open(), kLevelFatal);
}

TEST_F(PreparedStatementTest, NumbersThatAreNotFiniteNeverReachAColumn) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (double bad : {nan, inf, -inf}) {
    SCOPED_TRACE(bad);
    auto stmt = conn->Prepare("UPDATE PST SET RATE = " + conn->Placeholder(1) + " WHERE CODE = 'A'");
    ASSERT_TRUE(stmt);
    stmt->Bind(1, Value{bad});
    EXPECT_EQ(stmt->Next(), Statement::Step::kError);
    EXPECT_EQ(stmt->error().message, kNotFiniteText);
    stmt->Reset();
    stmt->Bind(1, Value{2.5});  // the statement stays usable
    EXPECT_EQ(stmt->Next(), Statement::Step::kDone) << stmt->error().message;
  }
  ErrorStatus status;
  FileManager file(*conn, item, status);
  ASSERT_EQ(file.Open(), kLevelBenign);
  item.Clear();
  item.CODE = "C";
  item.RATE = nan;
  EXPECT_EQ(file.TryInsert(), kLevelNotify);
  EXPECT_EQ(status.file_message(), kNotFiniteText);
  auto count = conn->Prepare("SELECT COUNT(*) FROM PST WHERE CODE = 'C'");
  ASSERT_EQ(count->Next(), Statement::Step::kRow);
  EXPECT_EQ(ValueToNumber(count->Column(0)), 0);
}

}  // namespace
}  // namespace koru

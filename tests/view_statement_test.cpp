// A view keeps its page statement prepared between pages: what it reads
// must still be the table as it is at each reading, also when the table was
// changed or rebuilt under the kept statement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/test_database.h"
#include "platform/data/column_codec.h"
#include "platform/data/file_manager.h"
#include "platform/data/schema.h"
#include "platform/data/view_manager.h"

namespace koru {
namespace {

struct Item : Record {
  Item() : Record("VWS", "VWS") {}
  CStringField CODE{this, "CODE", 21};
  CStringField NOTE{this, "NOTE", 21};
  Key VWSCODE{this, "VWSCODE", {&CODE}, Key::kPrimary};
};

class ViewStatementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    conn_ = db_.Connect();
    ASSERT_TRUE(EnsureTable(*conn_, item_)) << conn_->error().message;
    file_ = std::make_unique<FileManager>(*conn_, item_, status_);
    ASSERT_EQ(file_->Open(), kLevelBenign);
    view_ = std::make_unique<ViewManager>(*file_);
    view_->SetPageSize(2);
  }
  void TearDown() override {
    view_.reset();
    file_.reset();
  }

  // Another clerk's connection changes the table.
  void Sql(const std::string& statement) {
    auto other = db_.Connect();
    ASSERT_TRUE(other->Execute(statement)) << statement << ": " << other->error().message;
  }
  // The first page's codes, read from the top.
  std::vector<std::string> Top() {
    std::vector<std::string> out;
    view_->Reset();
    for (int i = 0; i < 2 && view_->Next() == kLevelBenign; ++i) out.push_back(item_.CODE.value());
    return out;
  }

  testing::TestDatabase db_;
  std::unique_ptr<Connection> conn_;
  Item item_;
  ErrorStatus status_;
  std::unique_ptr<FileManager> file_;
  std::unique_ptr<ViewManager> view_;
};

TEST_F(ViewStatementTest, TheTopReadAgainShowsRowsAddedAndRemovedSince) {
  Sql("INSERT INTO VWS (CODE, NOTE) VALUES ('B', 'b'), ('C', 'c'), ('D', 'd')");
  EXPECT_EQ(Top(), (std::vector<std::string>{"B", "C"}));
  Sql("INSERT INTO VWS (CODE, NOTE) VALUES ('A', 'a')");
  EXPECT_EQ(Top(), (std::vector<std::string>{"A", "B"}));
  Sql("DELETE FROM VWS WHERE CODE IN ('A', 'C')");
  EXPECT_EQ(Top(), (std::vector<std::string>{"B", "D"}));
  // Paging on after the top still goes by position.
  ASSERT_EQ(view_->Next(), kLevelNotify);
}

TEST_F(ViewStatementTest, ATableRebuiltWithOtherColumnTypesIsReadWithoutAnError) {
  Sql("INSERT INTO VWS (CODE, NOTE) VALUES ('A', 'a'), ('B', 'b')");
  EXPECT_EQ(Top(), (std::vector<std::string>{"A", "B"}));
  // Same columns, another type for NOTE: a kept plan's result no longer
  // matches (PostgreSQL refuses to run it as it was prepared).
  const bool text = ColumnType(item_.NOTE, db_.engine()).find("TEXT") != std::string::npos;
  Sql("DROP TABLE VWS");
  Sql(std::string("CREATE TABLE VWS (CODE VARCHAR(21) NOT NULL PRIMARY KEY, NOTE ") +
      (text ? "VARCHAR(40)" : "TEXT") + ")");
  Sql("INSERT INTO VWS (CODE, NOTE) VALUES ('C', 'c'), ('D', 'd')");
  EXPECT_EQ(Top(), (std::vector<std::string>{"C", "D"}));
  EXPECT_EQ(item_.NOTE.value(), "d");
  EXPECT_TRUE(status_.message().empty()) << status_.message();
}

TEST_F(ViewStatementTest, AReadThatFailsReportsItAndTheNextReadPreparesAgain) {
  Sql("INSERT INTO VWS (CODE, NOTE) VALUES ('A', 'a')");
  EXPECT_EQ(Top(), (std::vector<std::string>{"A"}));
  Sql("ALTER TABLE VWS RENAME TO VWS_AWAY");
  view_->Reset();
  EXPECT_EQ(view_->Next(), kLevelFatal);
  EXPECT_FALSE(status_.message().empty());
  Sql("ALTER TABLE VWS_AWAY RENAME TO VWS");
  EXPECT_EQ(Top(), (std::vector<std::string>{"A"}));
}

}  // namespace
}  // namespace koru

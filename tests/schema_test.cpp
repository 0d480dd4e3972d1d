// The whole catalogue becomes a schema on the engine under test, with every
// table's columns in record order, and creating it again changes nothing.
#include <gtest/gtest.h>
#include <strings.h>

#include <set>

#include "fixtures/test_database.h"
#include "host/lib/schema_setup.h"
#include "model/catalog.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

TEST(SchemaTest, EveryTableIsCreatedWithItsColumnsInRecordOrder) {
  testing::TestDatabase db;
  auto conn = db.Connect();
  ASSERT_TRUE(conn);
  std::string error;
  ASSERT_TRUE(CreateSchema(*conn, &error)) << error;
  ASSERT_TRUE(conn->Execute("INSERT INTO ENV (ENVIO) VALUES ('01')"));
  ASSERT_TRUE(CreateSchema(*conn, &error)) << error;  // an existing schema is left intact

  auto records = model::NewTableRecords();
  EXPECT_GE(records.size(), 70u);
  for (const auto& record : records) {
    SCOPED_TRACE(record->table());
    auto stmt = conn->Prepare("SELECT * FROM " + record->table() + " WHERE 1 = 0");
    ASSERT_TRUE(stmt) << conn->error().message;
    ASSERT_NE(stmt->Next(), Statement::Step::kError) << stmt->error().message;
    ASSERT_EQ(static_cast<size_t>(stmt->ColumnCount()), record->fields().size());
    for (int i = 0; i < stmt->ColumnCount(); ++i)
      EXPECT_TRUE(strcasecmp(stmt->ColumnName(i).c_str(),
                             record->fields()[static_cast<size_t>(i)]->name().c_str()) == 0)
          << stmt->ColumnName(i);
  }
  auto kept = conn->Prepare("SELECT COUNT(*) FROM ENV");
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->Next(), Statement::Step::kRow);
  EXPECT_EQ(ValueToNumber(kept->Column(0)), 1);
}

TEST(SchemaTest, TableNamesAreDistinct) {
  std::set<std::string> names;
  for (const auto& record : model::NewTableRecords())
    EXPECT_TRUE(names.insert(record->table()).second) << record->table();
  EXPECT_NE(model::NewTableRecord("nvn"), nullptr);
  EXPECT_EQ(model::NewTableRecord("NOPE"), nullptr);
}

// One buffer made by name is the same table as the catalogue's, whatever the
// letter case and wherever the table stands in the catalogue.
TEST(SchemaTest, OneTableIsMadeByItsName) {
  for (const auto& record : model::NewTableRecords()) {
    std::unique_ptr<Record> made = model::NewTableRecord(Lower(record->table()));
    ASSERT_NE(made, nullptr) << record->table();
    EXPECT_EQ(made->table(), record->table());
    EXPECT_EQ(made->fields().size(), record->fields().size()) << record->table();
  }
}

}  // namespace
}  // namespace koru

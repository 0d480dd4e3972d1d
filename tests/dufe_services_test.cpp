// The numbering service and the variables services on the engine under test.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "fixtures/test_database.h"
#include "host/lib/schema_setup.h"
#include "platform/dufe/leervsv.h"
#include "platform/dufe/ogencns.h"

namespace koru {
namespace {

class DufeServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    conn = db.Connect();
    ASSERT_TRUE(conn);
    std::string error;
    ASSERT_TRUE(CreateSchema(*conn, &error)) << error;
  }
  // db is declared before conn because members are destroyed in reverse order: the connection
  // closes before the database it belongs to is torn down.
  testing::TestDatabase db;
  std::unique_ptr<Connection> conn;
  ErrorStatus status;
};

TEST_F(DufeServicesTest, NumbersAreDistinctAcrossThreadsAndStartAtOne) {
  model::CNS cns;
  ASSERT_TRUE(OGENCNS(*conn, "VEPA", cns, status)) << status.file_message();
  EXPECT_EQ(cns.CONSECUTIVO.value(), 1);
  EXPECT_EQ(cns.MODULO.value(), "VEPA");

  constexpr int kThreads = 4, kEach = 200;
  // Sized before the threads start, so each thread appends to its own element alone and no lock is
  // needed. One shared vector would be a data race.
  std::vector<std::vector<int32_t>> taken(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      auto own = db.Connect();
      model::CNS buffer;
      ErrorStatus own_status;
      for (int i = 0; i < kEach; ++i)
        if (OGENCNS(*own, "VEPA", buffer, own_status)) taken[t].push_back(buffer.CONSECUTIVO);
    });
  for (auto& t : threads) t.join();
  std::vector<int32_t> all;
  for (auto& v : taken) all.insert(all.end(), v.begin(), v.end());
  std::sort(all.begin(), all.end());
  // A failed call adds nothing to its list, so it shows up here as a missing number.
  ASSERT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());  // no number twice
  // The call above took 1, so 4 * 200 = 800 calls must give 2 to 801. With 800 distinct numbers
  // between those two ends there is no room for a gap.
  EXPECT_EQ(all.front(), 2);
  EXPECT_EQ(all.back(), kThreads * kEach + 1);  // and none skipped

  ASSERT_TRUE(OGENCNS(*conn, "OTRO", cns, status));  // each module counts on its own
  EXPECT_EQ(cns.CONSECUTIVO.value(), 1);
}

TEST_F(DufeServicesTest, UserVariablesAreCreatedWithTheirDefaultAndKeptPerUser) {
  VariableOwner ana{"ANA", "01"}, luis{"LUIS", "01"};
  EXPECT_EQ(LEERVSV(*conn, ana, "Koru:Anticipos", "Generacion de Anticipos", "Alfanumerica", "N", status),
            "N");
  // The update needs the row that the first read created. With no row it would match nothing and
  // still succeed, and the next read would return N again.
  ASSERT_TRUE(
      conn->Execute("UPDATE VSV SET VALOR = 'S' WHERE IDVARIABLE = 'Koru:Anticipos' AND USUARIO = 'ANA'"));
  EXPECT_EQ(LEERVSV(*conn, ana, "Koru:Anticipos", "Generacion de Anticipos", "Alfanumerica", "N", status),
            "S");
  EXPECT_EQ(LEERVSV(*conn, luis, "Koru:Anticipos", "Generacion de Anticipos", "Alfanumerica", "N", status),
            "N");
  auto count = conn->Prepare(
      "SELECT COUNT(*), MAX(TIPO), MAX(DESCRIPCION) FROM VSV WHERE IDVARIABLE = 'Koru:Anticipos'");
  ASSERT_TRUE(count);
  ASSERT_EQ(count->Next(), Statement::Step::kRow);
  // Three reads by two users leave two rows: the second read for ANA found her row instead of
  // adding another.
  EXPECT_EQ(ValueToNumber(count->Column(0)), 2);
  EXPECT_EQ(ValueToText(count->Column(1)), "Alfanumerica");
  EXPECT_EQ(ValueToText(count->Column(2)), "Generacion de Anticipos");
}

TEST_F(DufeServicesTest, ConceptVariablesFallBackToTheDefault) {
  ASSERT_TRUE(
      conn->Execute("INSERT INTO CVR (CONCEPTO, VARIABLE_, DATO) VALUES ('0100', 'NVN:NVNAMLQ', 'S')"));
  EXPECT_EQ(VARCPTGEN(*conn, "0100", "No", "NVN:NVNAMLQ", status), "S");
  // Concept and variable must both match the stored row: here the concept differs, below the
  // variable does.
  EXPECT_EQ(VARCPTGEN(*conn, "0200", "No", "NVN:NVNAMLQ", status), "No");
  EXPECT_EQ(VARCPTGEN(*conn, "0100", "No", "NVN:Redondeo", status), "No");
}

}  // namespace
}  // namespace koru

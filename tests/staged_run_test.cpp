// A run's novelties staged on its own connection and published at the end:
// all or nothing under a concurrent writer, a second run on the same batch, a
// cancelled or stopped run and a killed process; refused values never staged
// or counted; the scaling update and the inserts-alone publish.
#include "platform/data/staged_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <thread>

#include "fixtures/test_database.h"
#include "generation/batch_control.h"
#include "model/mlq.h"
#include "model/nvn.h"
#include "model/tev.h"
#include "platform/data/file_manager.h"
#include "platform/data/schema.h"
#include "platform/runtime/dates.h"

namespace koru {
namespace {

// Drives staged publishing against a real test database and checks what a second connection can
// read afterwards. One buffer carries a row: FillNovelty loads it, StageNovelty passes it to the
// run and adds it to the totals, and PublishBatch moves the staged rows and a control row built
// from those totals into NVN and TEV. A run must be opened before it stages, and the totals handed
// to the publish must come from the same rows. The fixture supplies empty tables, and tests keep
// their rows apart by the last batch key.
constexpr int32_t kRunDate = 82000;
constexpr int32_t kRunTime = 3600001;

// Five of the six keys are fixed, so two batches differ in `envio` alone. InBatch spells out the
// same five values in SQL; a change here must be made there too, or the counts would look at
// another batch.
BatchKeys Batch(std::string envio) { return {"01", "01", "2026", "12", "02", std::move(envio)}; }

// The buffer as a generation run fills it: the batch's keys, the run's own
// running number and a value and hours of its own per row.
void FillNovelty(model::NVN& nvn, const BatchKeys& b, int number) {
  // Clearing first keeps a value set for the previous row, such as a CCOSTO or an F_NOVEDAD, from
  // leaking into this one.
  nvn.Clear();
  StampBatchKeys(b, nvn);
  nvn.NUMERO = number;
  // Employees repeat after 500 rows: numbers 1 and 501 both give E1001, and number 500 gives
  // E1000.
  nvn.EMPLEADO = "E" + std::to_string(1000 + number % 500);
  nvn.CONCEPTO = "0010";
  // 100.25 has an exact binary form, so the products and their sums carry no rounding error and
  // can be compared with exact figures.
  nvn.VALOR = 100.25 * number;
  nvn.HORAS = 8;
  nvn.F_P_LIQ = kRunDate;
  nvn.OPERACION.MarkNotNull();
}

// Reads the first column of the first row as a number. A statement that does not prepare is
// recorded as a failure and gives -1, which no row count can equal, so the caller's own check
// fails as well.
double Scalar(Connection& conn, const std::string& sql) {
  auto stmt = conn.Prepare(sql);
  EXPECT_TRUE(stmt) << conn.error().message;
  if (!stmt) return -1;
  EXPECT_EQ(stmt->Next(), Statement::Step::kRow) << stmt->error().message;
  return ValueToNumber(stmt->Column(0));
}

// The text starts with a blank so that it can follow a table name directly.
std::string InBatch(const std::string& envio) {
  return " WHERE TIPO_NOM = '01' AND CLASE_NOM = '01' AND ANO = '2026' AND MES = '12' AND PERIODO = '02' AND "
         "ENVIO = '" +
         envio + "'";
}

double Rows(Connection& conn, const std::string& table, const std::string& envio) {
  return Scalar(conn, "SELECT COUNT(*) FROM " + table + InBatch(envio));
}

// Stages `rows` novelties of batch `envio`; the totals count what was staged.
BatchTotals StageRows(StagedRun& run, model::NVN& nvn, const std::string& envio, int rows) {
  BatchTotals totals;
  for (int i = 1; i <= rows; ++i) {
    FillNovelty(nvn, Batch(envio), i);
    EXPECT_EQ(StageNovelty(run, nvn, totals), StageResult::kStaged) << run.status().file_message();
  }
  return totals;
}

// User, date and hour are fixed here so that a test can look for the same values in the control
// row.
PublishResult PublishBatch(StagedRun& run, const std::string& envio, const BatchTotals& totals,
                           ErrorStatus& status) {
  return PublishGeneratedBatch(run, Batch(envio), totals, "CLERK", kRunDate, kRunTime, status);
}

class StagedRunTest : public ::testing::Test {
 protected:
  // A fatal assertion in SetUp keeps the test body from running, so the tests may use conn_ and
  // the three tables without checking them again. The buffers are local because they serve just to
  // describe the tables.
  void SetUp() override {
    conn_ = db_.Connect();
    ASSERT_TRUE(conn_);
    model::NVN nvn;
    model::TEV tev;
    model::MLQ mlq;
    ASSERT_TRUE(EnsureTable(*conn_, nvn) && EnsureTable(*conn_, tev) && EnsureTable(*conn_, mlq))
        << conn_->error().message;
  }

  // Declared before conn_, so it is destroyed after it: the connection closes while its database
  // still exists.
  testing::TestDatabase db_;
  std::unique_ptr<Connection> conn_;
};

TEST_F(StagedRunTest, PublishesUnderAWriterThatCommitsWhileTheRunsListIsOpen) {
  auto other = db_.Connect();
  ASSERT_TRUE(other);
  model::NVN theirs;
  ErrorStatus their_status;
  FileManager their_table(*other, theirs, their_status);
  for (int i = 1; i <= 5; ++i) {
    FillNovelty(theirs, Batch("07"), i);
    ASSERT_EQ(their_table.TryInsert(), kLevelBenign) << their_status.file_message();
  }

  // The run's driving list stays open over the rows of batch 07 while it
  // stages, and the other clerk commits between the run's rows.
  model::NVN listed("A_NVN");
  // The list has a buffer and a status of its own, so reading the next row overwrites neither the
  // row being staged nor the run's error.
  ErrorStatus list_status;
  FileManager list(*conn_, listed, list_status);
  ASSERT_TRUE(list.SetSql("SELECT " + ColumnList(listed) + " FROM NVN" + InBatch("07") + " ORDER BY NUMERO"));
  model::NVN nvn;
  ErrorStatus status;
  StagedRun run(*conn_, nvn, status);
  ASSERT_TRUE(run.Open()) << status.file_message();
  BatchTotals totals;
  int listed_rows = 0;
  while (list.Next() == kLevelBenign) {
    ++listed_rows;
    for (int i = 0; i < 100; ++i) {
      // The total so far gives the next number: with 100 rows staged the next one is 101.
      // Numbering therefore runs from 1 to 500 across the five listed rows instead of restarting
      // at each.
      FillNovelty(nvn, Batch("08"), static_cast<int>(totals.numero) + 1);
      ASSERT_EQ(StageNovelty(run, nvn, totals), StageResult::kStaged) << status.file_message();
    }
    // These rows get numbers 101 to 105, which sort after the five being listed. A list that saw
    // rows committed after it was opened would go on to read them, and the count of 5 below would
    // fail.
    FillNovelty(theirs, Batch("07"), 100 + listed_rows);
    ASSERT_EQ(their_table.TryInsert(), kLevelBenign) << their_status.file_message();
  }
  EXPECT_EQ(listed_rows, 5);
  EXPECT_EQ(Rows(*other, "NVN", "08"), 0) << "staged rows are seen by no other connection";

  ASSERT_EQ(PublishBatch(run, "08", totals, status), PublishResult::kPublished) << status.file_message();
  // A successful publish empties the run.
  EXPECT_EQ(run.staged(), 0);
  EXPECT_EQ(Rows(*other, "NVN", "08"), 500);
  // The five rows from before the run and the five committed during it.
  EXPECT_EQ(Rows(*other, "NVN", "07"), 10);
  // The rows keep the run's order and numbers, and the table numbers them.
  auto rows = other->Prepare("SELECT CNSNVN, NUMERO, VALOR FROM NVN" + InBatch("08") + " ORDER BY CNSNVN");
  ASSERT_TRUE(rows);
  double last_id = 0, number = 0;
  while (rows->Next() == Statement::Step::kRow) {
    ++number;
    // Strictly rising ids together with numbers rising by one show that the rows went over in
    // staging order.
    EXPECT_GT(ValueToNumber(rows->Column(0)), last_id);
    last_id = ValueToNumber(rows->Column(0));
    EXPECT_EQ(ValueToNumber(rows->Column(1)), number);
    EXPECT_DOUBLE_EQ(ValueToNumber(rows->Column(2)), 100.25 * number);
  }
  EXPECT_EQ(number, 500);
  // 500 published rows and 10 of the other clerk, so no id was given twice across the two writers.
  EXPECT_EQ(Scalar(*other, "SELECT COUNT(DISTINCT CNSNVN) FROM NVN"), 510);

  model::TEV tev;
  ErrorStatus tev_status;
  FileManager tev_table(*other, tev, tev_status);
  ASSERT_TRUE(tev_table.SetSql("SELECT " + ColumnList(tev) + " FROM TEV" + InBatch("08")));
  ASSERT_EQ(tev_table.Next(), kLevelBenign);
  EXPECT_EQ(tev.NUMERO.value(), 500);
  // The numbers 1 to 500 add up to 125,250, and 125,250 times 100.25 is 12,556,312.50. The
  // comparison is made on text, so the two decimals count as well.
  EXPECT_EQ(tev.VALOR.value().ToText(), "12556312.50");
  EXPECT_EQ(tev.HORAS.value(), 4000);
  EXPECT_EQ(tev.ESTADO.value(), "1");
  EXPECT_EQ(tev.USUARIO.value(), "CLERK");
  EXPECT_EQ(tev.FECHA.value(), kRunDate);
  EXPECT_EQ(tev.HORA.value(), kRunTime);
  // A second read finds the end, so the batch has exactly one control row.
  EXPECT_EQ(tev_table.Next(), kLevelNotify);
}

TEST_F(StagedRunTest, OfTwoRunsOnOneBatchOnePublishesAndTheOtherIsRefused) {
  struct Clerk {
    std::unique_ptr<Connection> conn;
    model::NVN nvn;
    ErrorStatus status;
    // The run holds references to the connection, buffer and status above it. Members are
    // destroyed in reverse order, so the run goes first, while they are all still alive.
    std::unique_ptr<StagedRun> run;
    BatchTotals totals;
    PublishResult result = PublishResult::kFailed;
  };
  Clerk clerks[2];
  for (int c = 0; c < 2; ++c) {
    clerks[c].conn = db_.Connect();
    ASSERT_TRUE(clerks[c].conn);
    clerks[c].run = std::make_unique<StagedRun>(*clerks[c].conn, clerks[c].nvn, clerks[c].status);
    ASSERT_TRUE(clerks[c].run->Open());
    // Both runs stage in full before either publishes, which shows that staging for the same batch
    // does not collide. The sizes differ, 2000 and 2001, so the row count tells later whose rows
    // went in.
    clerks[c].totals = StageRows(*clerks[c].run, clerks[c].nvn, "03", 2000 + c);
  }
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (Clerk& clerk : clerks)
    threads.emplace_back([&clerk, &ready] {
      // Each thread reports in and waits for the other, so that the two publishes start as close
      // together as possible. From here on a thread touches its own clerk alone, and the results
      // are read after both joins.
      ++ready;
      while (ready < 2) std::this_thread::yield();
      clerk.result = PublishBatch(*clerk.run, "03", clerk.totals, clerk.status);
    });
  for (auto& t : threads) t.join();

  int published = -1;
  for (int c = 0; c < 2; ++c)
    if (clerks[c].result == PublishResult::kPublished) published = c;
  ASSERT_NE(published, -1) << clerks[0].status.file_message() << " / " << clerks[1].status.file_message();
  // With two clerks, 1 - published is the other index. Had both published, `published` would be 1
  // and clerk 0 would fail the check for a refusal.
  const Clerk& refused = clerks[1 - published];
  EXPECT_EQ(refused.result, PublishResult::kBatchNotEmpty) << refused.status.file_message();
  EXPECT_EQ(refused.status.code(), kDuplicateKey);
  EXPECT_EQ(Rows(*conn_, "NVN", "03"), 2000 + published);
  EXPECT_EQ(Rows(*conn_, "TEV", "03"), 1);
  // Rows and control row must come from the same clerk: 2000 in both places or 2001 in both, not a
  // mixture.
  EXPECT_EQ(Scalar(*conn_, "SELECT NUMERO FROM TEV" + InBatch("03")), 2000 + published);
}

TEST_F(StagedRunTest, ARunThatDoesNotPublishLeavesNothing) {
  // (A session that closes takes the connection's staging table with it; the
  // killed process below shows that.)
  enum class End { kCancelled, kStopPrompt, kRefusedThenCancelled, kStoppedWithListOpen };
  for (End end : {End::kCancelled, End::kStopPrompt, End::kRefusedThenCancelled, End::kStoppedWithListOpen}) {
    SCOPED_TRACE(static_cast<int>(end));
    // Every ending starts from empty tables, so the counts below are exact and batch 05 is free
    // again for the follow-up run.
    ASSERT_TRUE(conn_->Execute("DELETE FROM NVN") && conn_->Execute("DELETE FROM TEV"));
    auto conn = db_.Connect();
    ASSERT_TRUE(conn);
    model::NVN nvn;
    ErrorStatus status;
    {
      // The list and the run live in this inner block while the connection outlives it. In the
      // kCancelled case nothing but the end of the block ends the run.
      model::NVN listed("A_NVN");
      FileManager list(*conn, listed, status);
      if (end == End::kRefusedThenCancelled) {
        // Another clerk's rows are in the batch already.
        FillNovelty(listed, Batch("04"), 1);
        ASSERT_EQ(list.TryInsert(), kLevelBenign);
      }
      StagedRun run(*conn, nvn, status);
      ASSERT_TRUE(run.Open());
      BatchTotals totals = StageRows(run, nvn, "04", 300);
      if (end == End::kRefusedThenCancelled) {
        EXPECT_EQ(PublishBatch(run, "04", totals, status), PublishResult::kBatchNotEmpty);
        // The refusal leaves the staged rows in place, and the end of the block then has to clear
        // them.
        EXPECT_EQ(run.staged(), 300) << "a refused run keeps its rows until it ends";
      }
      if (end == End::kStopPrompt) run.Discard();
      if (end == End::kStoppedWithListOpen) {
        // The run's list is still reading a row when the clerk stops it.
        FillNovelty(listed, Batch("99"), 1);
        // A row in batch 99 gives the list something to read without adding to batch 04, whose
        // count must stay 0.
        ASSERT_EQ(list.TryInsert(), kLevelBenign);
        ASSERT_TRUE(list.SetSql("SELECT " + ColumnList(listed) + " FROM NVN"));
        ASSERT_EQ(list.Next(), kLevelBenign);
        run.Discard();
      }
      if (end == End::kStopPrompt || end == End::kStoppedWithListOpen) {
        EXPECT_EQ(run.staged(), 0);
        // Discard closes the run for good: publishing reports a file that is not open, and adding
        // a row fails too, though the buffer still holds a valid one.
        EXPECT_EQ(PublishBatch(run, "04", totals, status), PublishResult::kFailed);
        EXPECT_EQ(status.code(), kFileNotOpen);
        EXPECT_EQ(run.Add(), StageResult::kFailed);
      }
    }
    // In the refused case the one row left is the other clerk's, which the refusal must not
    // remove.
    int expected = end == End::kRefusedThenCancelled ? 1 : 0;
    EXPECT_EQ(Rows(*conn_, "NVN", "04"), expected);
    EXPECT_EQ(Rows(*conn_, "TEV", "04"), 0);
    {
      // The connection stages and publishes its next run as if nothing happened.
      StagedRun next(*conn, nvn, status);
      ASSERT_TRUE(next.Open()) << status.file_message();
      BatchTotals totals = StageRows(next, nvn, "05", 3);
      EXPECT_EQ(PublishBatch(next, "05", totals, status), PublishResult::kPublished) << status.file_message();
      EXPECT_EQ(Rows(*conn_, "NVN", "05"), 3);
      EXPECT_EQ(Rows(*conn_, "NVN", "04"), expected);
    }
  }
}

TEST_F(StagedRunTest, NonFiniteValuesAreRefusedAndNeverCounted) {
  // NaN compares unequal to everything, itself included, so a range check alone can let it
  // through; the cases take NaN and infinity separately.
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    double valor, horas;
    const char* field;
  };
  const Case cases[] = {{kNaN, 8, "NVN:VALOR"},
                        {kInf, 8, "NVN:VALOR"},
                        {-kInf, 8, "NVN:VALOR"},
                        {10, kNaN, "NVN:HORAS"},
                        {10, kInf, "NVN:HORAS"}};
  model::NVN nvn;
  ErrorStatus status;
  StagedRun run(*conn_, nvn, status);
  ASSERT_TRUE(run.Open());
  BatchTotals totals = StageRows(run, nvn, "06", 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // The row is valid until one of the two fields is replaced, so the refusal can be traced to
    // the field named in the case.
    FillNovelty(nvn, Batch("06"), 9);
    nvn.VALOR = c.valor;
    nvn.HORAS = c.horas;
    EXPECT_EQ(StageNovelty(run, nvn, totals), StageResult::kRefused);
    EXPECT_EQ(status.code(), kInvalidValue);
    EXPECT_NE(status.file_message().find(c.field), std::string::npos) << status.file_message();
    EXPECT_EQ(run.staged(), 2);
    EXPECT_EQ(totals.numero, 2);
    // One NaN or infinity added to a sum stays there whatever is added later, so the check for
    // finite values has to come before the totals are touched.
    EXPECT_TRUE(std::isfinite(totals.valores) && std::isfinite(totals.horas));
  }
  // A refusal costs the run one row and not the rest: the two good rows still publish.
  ASSERT_EQ(PublishBatch(run, "06", totals, status), PublishResult::kPublished) << status.file_message();
  EXPECT_EQ(Rows(*conn_, "NVN", "06"), 2);
  EXPECT_EQ(Scalar(*conn_, "SELECT NUMERO FROM TEV" + InBatch("06")), 2);

  // Totals that are not numbers make no control row, and nothing is published.
  StagedRun second(*conn_, nvn, status);
  ASSERT_TRUE(second.Open());
  BatchTotals bad = StageRows(second, nvn, "09", 2);
  // The rows themselves are good and staged; the bad total alone must stop the publish, before any
  // row reaches NVN.
  bad.valores = kNaN;
  EXPECT_EQ(PublishBatch(second, "09", bad, status), PublishResult::kFailed);
  EXPECT_EQ(status.code(), kInvalidValue);
  EXPECT_EQ(Rows(*conn_, "NVN", "09"), 0);
  EXPECT_EQ(Rows(*conn_, "TEV", "09"), 0);
}

TEST_F(StagedRunTest, EveryRowKeepsItsOwnValuesWhetherAColumnRepeatsOrChanges) {
  // A column that holds what it held in the row before keeps its binding;
  // one that changes, to another value, to empty or to NULL, is bound anew,
  // also after a refused row.
  struct Row {
    const char* empleado;
    double valor;
    const char* ccosto;  // nullptr: NULL
    int32_t f_novedad;   // 0: none (NULL)
    bool refused;
  };
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  // E2 repeats all but the employee. E3 turns CCOSTO to NULL and E4 turns it from NULL to empty.
  // E5 is refused while holding "B" and a new date, so E6, which equals E4 in those columns, shows
  // whether anything of E5 stuck. E8 repeats E7.
  const Row rows[] = {
      {"E1", 5, "A", kRunDate, false},       {"E2", 5, "A", kRunDate, false},
      {"E3", 0, nullptr, 0, false},          {"E4", 0, "", 0, false},
      {"E5", kNaN, "B", kRunDate + 1, true}, {"E6", 0, "", 0, false},
      {"E7", 7.5, "A", kRunDate + 1, false}, {"E8", 7.5, "A", kRunDate + 1, false},
  };
  model::NVN nvn;
  ErrorStatus status;
  StagedRun run(*conn_, nvn, status);
  ASSERT_TRUE(run.Open());
  BatchTotals totals;
  int number = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.empleado);
    // The number moves on for the refused row as well, so the published numbers go from 4 to 6.
    FillNovelty(nvn, Batch("12"), ++number);
    nvn.EMPLEADO = r.empleado;
    nvn.VALOR = r.valor;
    // When the case says NULL nothing is assigned, and the column stays as Clear left it.
    if (r.ccosto) {
      nvn.CCOSTO = r.ccosto;
      // Marks an empty text as a value, so that E4 is stored as empty and not as NULL.
      nvn.CCOSTO.MarkNotNull();
    }
    if (r.f_novedad) nvn.F_NOVEDAD = r.f_novedad;
    EXPECT_EQ(StageNovelty(run, nvn, totals), r.refused ? StageResult::kRefused : StageResult::kStaged);
  }
  ASSERT_EQ(PublishBatch(run, "12", totals, status), PublishResult::kPublished) << status.file_message();

  auto read = conn_->Prepare("SELECT EMPLEADO, NUMERO, VALOR, CCOSTO, F_NOVEDAD FROM NVN" + InBatch("12") +
                             " ORDER BY CNSNVN");
  ASSERT_TRUE(read);
  number = 0;
  for (const Row& r : rows) {
    ++number;
    // Skipped after counting, so `number` stays in step with the numbers given while staging.
    if (r.refused) continue;
    SCOPED_TRACE(r.empleado);
    ASSERT_EQ(read->Next(), Statement::Step::kRow);
    EXPECT_EQ(ValueToText(read->Column(0)), r.empleado);
    EXPECT_EQ(ValueToNumber(read->Column(1)), number);
    EXPECT_EQ(ValueToNumber(read->Column(2)), r.valor);
    if (r.ccosto) {
      EXPECT_EQ(ValueToText(read->Column(3)), r.ccosto);
      EXPECT_FALSE(IsNull(read->Column(3)));
    } else {
      EXPECT_TRUE(IsNull(read->Column(3)));
    }
    if (r.f_novedad) {
      // A date that cannot be parsed becomes -1, which fails the comparison instead of throwing.
      EXPECT_EQ(ParseIsoDate(ValueToText(read->Column(4))).value_or(-1), r.f_novedad);
    } else {
      EXPECT_TRUE(IsNull(read->Column(4)));
    }
  }
  EXPECT_EQ(read->Next(), Statement::Step::kDone);
}

TEST_F(StagedRunTest, RowsAlonePublishIntoABatchThatHoldsRowsAndWriteNoControlRow) {
  model::NVN nvn;
  ErrorStatus status;
  StagedRun first(*conn_, nvn, status);
  ASSERT_TRUE(first.Open());
  BatchTotals totals = StageRows(first, nvn, "10", 4);
  ASSERT_EQ(PublishBatch(first, "10", totals, status), PublishResult::kPublished);

  StagedRun fees(*conn_, nvn, status);
  ASSERT_TRUE(fees.Open());
  // The returned totals are dropped, since PublishRows takes none and writes no control row.
  // NUMERO 1 to 3 now occurs twice in the batch, which the table allows.
  StageRows(fees, nvn, "10", 3);
  ASSERT_EQ(fees.PublishRows(), PublishResult::kPublished) << status.file_message();
  EXPECT_EQ(Rows(*conn_, "NVN", "10"), 7);
  EXPECT_EQ(Rows(*conn_, "TEV", "10"), 1);
  EXPECT_EQ(Scalar(*conn_, "SELECT COUNT(DISTINCT CNSNVN) FROM NVN"), 7);
  // The run is empty after its first publish, and a repeated call must fail without adding the
  // rows again.
  EXPECT_EQ(fees.PublishRows(), PublishResult::kFailed) << "published rows go over once";
  EXPECT_EQ(Rows(*conn_, "NVN", "10"), 7);
}

TEST_F(StagedRunTest, ScalingAndItsControlRowAreWrittenTogetherOrNotAtAll) {
  model::MLQ mlq;
  ErrorStatus status;
  FileManager movement(*conn_, mlq, status);
  const char* concepts[] = {"0010", "0010", "0020"};
  for (const char* code : concepts) {
    mlq.Clear();
    mlq.TIPO_NOM = "01";
    mlq.CLASE_NOM = "01";
    mlq.ANO = "2026";
    mlq.MES = "12";
    mlq.PERIODO = "02";
    mlq.EMPLEADO = "E1";
    mlq.CONCEPTO = code;
    mlq.VALOR = 1000;
    ASSERT_EQ(movement.TryInsert(), kLevelBenign);
  }
  model::TEV tev;
  BatchTotals one{1, 0, 0};
  // One filled control row serves all the cases. A failed case must leave none behind, or the
  // count of 1 below would not hold.
  ASSERT_TRUE(FillBatchControl(tev, Batch("11"), one, "CLERK", kRunDate, kRunTime, status));

  struct Case {
    const char* name;
    ColumnScaling scaling;
    PublishResult result;
    int error;
  };
  // The failing cases come first, so an update that slipped through would show in the final sum: a
  // stray doubling would give 6000 instead of 3000. An unknown column is found by the database;
  // the other three are rejected as invalid values. An empty condition is refused because it would
  // scale the whole table.
  const Case cases[] = {
      {"unknown column", {"MLQ", "VALOR", 2, "NO_SUCH = 1"}, PublishResult::kFailed, kFileSystemError},
      {"NaN factor",
       {"MLQ", "VALOR", std::nan(""), "CONCEPTO = '0010'"},
       PublishResult::kFailed,
       kInvalidValue},
      {"column not a name",
       {"MLQ", "VALOR = 0, HORAS", 2, "CONCEPTO = '0010'"},
       PublishResult::kFailed,
       kInvalidValue},
      {"no condition", {"MLQ", "VALOR", 2, ""}, PublishResult::kFailed, kInvalidValue},
      {"scaled", {"MLQ", "VALOR", 1.5, "CONCEPTO = '0010'"}, PublishResult::kPublished, kNoError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PublishScaling(*conn_, c.scaling, tev, status), c.result);
    // The status is shared, so the last case also shows that a success clears the error left by
    // the case before it.
    EXPECT_EQ(status.code(), c.error) << status.file_message();
    // A failed call must close its transaction too, because the next case works on the same
    // connection.
    EXPECT_FALSE(conn_->in_transaction());
  }
  // Two rows of 1000 times 1.5 give 3000; the row of concept 0020 keeps its 1000.
  EXPECT_EQ(Scalar(*conn_, "SELECT SUM(VALOR) FROM MLQ WHERE CONCEPTO = '0010'"), 3000);
  EXPECT_EQ(Scalar(*conn_, "SELECT SUM(VALOR) FROM MLQ WHERE CONCEPTO = '0020'"), 1000);
  EXPECT_EQ(Rows(*conn_, "TEV", "11"), 1);

  // A control row the database refuses takes the update back with it.
  ASSERT_TRUE(conn_->Execute("DROP TABLE TEV"));
  // With TEV gone the control row cannot be written. Had the update stayed, the sum would be
  // 30,000.
  EXPECT_EQ(PublishScaling(*conn_, {"MLQ", "VALOR", 10, "CONCEPTO = '0010'"}, tev, status),
            PublishResult::kFailed);
  EXPECT_EQ(Scalar(*conn_, "SELECT SUM(VALOR) FROM MLQ WHERE CONCEPTO = '0010'"), 3000);
}

// A child process stages and publishes 50,000 novelties on its own connection
// and is killed at a random moment: the batch then holds every row and the
// control row, or nothing.
TEST_F(StagedRunTest, AKilledRunLeavesItsBatchWholeOrEmpty) {
  constexpr int kRows = 50000;
  // The parent gets the child's pid, or -1 when fork fails. The child never returns from here: it
  // leaves through _exit, which skips destructors and exit handlers, so it does not tear down the
  // database and connection inherited from the parent. Exit codes 2 to 5 tell which step failed.
  auto run_child = [this](const std::string& envio) -> pid_t {
    pid_t pid = fork();
    if (pid != 0) return pid;
    std::string error;
    // The child opens a connection of its own, because the parent goes on using the inherited
    // conn_.
    auto conn = Connect(db_.location(), &error);
    if (!conn) _exit(2);
    model::NVN nvn;
    ErrorStatus status;
    StagedRun run(*conn, nvn, status);
    if (!run.Open()) _exit(3);
    BatchTotals totals;
    for (int i = 1; i <= kRows; ++i) {
      FillNovelty(nvn, Batch(envio), i);
      if (StageNovelty(run, nvn, totals) != StageResult::kStaged) _exit(4);
    }
    _exit(PublishBatch(run, envio, totals, status) == PublishResult::kPublished ? 0 : 5);
  };
  // One run to the end gives the span in which the kills land.
  auto start = std::chrono::steady_clock::now();
  pid_t pid = run_child("20");
  ASSERT_GT(pid, 0);
  int wstatus = 0;
  ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
  // The exit status has a meaning only after a normal exit, so WIFEXITED is tested first.
  ASSERT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << wstatus;
  auto span = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(Rows(*conn_, "NVN", "20"), kRows);
  EXPECT_EQ(Rows(*conn_, "TEV", "20"), 1);

  std::mt19937 random(std::random_device{}());
  // The range reaches a tenth beyond the measured span: for 2,000,000 us it goes up to 2,200,000.
  // Some kills may thus land during or after the publish and not just while rows are being staged.
  std::uniform_int_distribution<int64_t> moment(
      0, std::chrono::duration_cast<std::chrono::microseconds>(span).count() * 11 / 10);
  for (const char* envio : {"21", "22", "23"}) {
    int64_t delay = moment(random);
    // The seed differs from one execution to the next, so the trace records the delay that led to
    // a failure.
    SCOPED_TRACE(std::string(envio) + " killed after " + std::to_string(delay) + " us");
    pid = run_child(envio);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    // SIGKILL cannot be caught, so the child gets no chance to clean up. A child that has already
    // finished keeps its pid until waitpid collects it, so the signal cannot hit another process.
    kill(pid, SIGKILL);
    ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
    // Rows and control row counted in one statement, so in one snapshot.
    auto count = conn_->Prepare("SELECT (SELECT COUNT(*) FROM NVN" + InBatch(envio) +
                                "), (SELECT COUNT(*) FROM TEV" + InBatch(envio) + ")");
    ASSERT_TRUE(count);
    ASSERT_EQ(count->Next(), Statement::Step::kRow);
    double rows = ValueToNumber(count->Column(0)), control = ValueToNumber(count->Column(1));
    // Finished and killed children are both accepted; what may not occur is a part of the rows, or
    // rows and control row without each other.
    EXPECT_TRUE((rows == 0 && control == 0) || (rows == kRows && control == 1))
        << rows << " rows, " << control;
  }
}

}  // namespace
}  // namespace koru

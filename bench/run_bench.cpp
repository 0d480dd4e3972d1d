// Run benchmark: a batch run's novelties staged on the run's connection and
// published at the end, against the floor of the same rows inserted into NVN
// by one prepared statement in one transaction, in the same run:
//   - staging rows per second, as a share of the floor's (target: 100 %);
//   - the publish (empty-batch check, INSERT ... SELECT, control row, commit),
//     the longest that it can hold the SQLite write lock (target: under 0.4 s
//     for 50,000 rows).
//   run_bench [runs] [rows ...]        (default 3 runs of 50,000 and 150,000)
// KORU_BENCH_PG=postgresql://... measures PostgreSQL too, in a schema of its
// own. A missed target is printed, not an error: the exit status is 1 only
// when a step could not be measured.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "generation/batch_control.h"
#include "model/nvn.h"
#include "model/tev.h"
#include "platform/data/column_codec.h"
#include "platform/data/schema.h"
#include "platform/data/staged_run.h"

namespace koru {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kStagingShareTarget = 1.0;
constexpr double kPublishLockTargetMs = 400;
constexpr int kLockTargetRows = 50000;

BatchKeys Batch(const char* envio) { return {"01", "01", "2026", "12", "02", envio}; }

// A generated novelty as a run fills it, employee by employee in the order of
// their codes, four concepts each.
void FillNovelty(model::NVN& nvn, const BatchKeys& b, int number) {
  static const char* const kConcepts[] = {"0010", "0020", "0030", "0040"};
  nvn.Clear();
  StampBatchKeys(b, nvn);
  nvn.NUMERO = number;
  nvn.EMPLEADO = std::to_string(100000 + (number - 1) / 4);
  nvn.CONCEPTO = kConcepts[(number - 1) % 4];
  nvn.VALOR = 1234.5 + number;
  nvn.HORAS = 8;
  nvn.F_P_LIQ = 82000;
  nvn.F_NOVEDAD = 81986;
  nvn.CCOSTO = "CC01";
  nvn.DPTO = "D01";
  nvn.OPERACION = " ";
}

void Run(Connection& conn, const std::string& sql) {
  if (!conn.Execute(sql)) Fail(sql + ": " + conn.error().message);
}

// The floor: the rows inserted into NVN by one prepared statement in one
// transaction. Rows per second.
double Floor(Connection& conn, int rows) {
  return InsertFloor(conn, rows, [](model::NVN& nvn, int i) { FillNovelty(nvn, Batch("01"), i); });
}

struct RunFigures {
  double stage_rows_per_s = 0;
  double publish_ms = 0;
};

// A run: its rows staged one by one, then published with the control row.
RunFigures StageAndPublish(Connection& conn, int rows) {
  model::NVN nvn;
  ErrorStatus status;
  StagedRun run(conn, nvn, status);
  RunFigures out;
  auto start = Clock::now();
  if (!run.Open()) Fail("staging table: " + status.file_message());
  BatchTotals totals;
  for (int i = 1; i <= rows; ++i) {
    FillNovelty(nvn, Batch("02"), i);
    if (StageNovelty(run, nvn, totals) != StageResult::kStaged) Fail("staging: " + status.file_message());
  }
  out.stage_rows_per_s = rows / (Ms(Clock::now() - start) / 1000);
  start = Clock::now();
  if (PublishGeneratedBatch(run, Batch("02"), totals, "BENCH", 82000, 1, status) != PublishResult::kPublished)
    Fail("publish: " + status.file_message());
  out.publish_ms = Ms(Clock::now() - start);
  return out;
}

void Measure(const BenchDatabase& db, int runs, const std::vector<int>& sizes) {
  auto conn = db.Connect();
  model::NVN nvn;
  model::TEV tev;
  if (!EnsureTable(*conn, nvn) || !EnsureTable(*conn, tev)) Fail("schema: " + conn->error().message);
  bool sqlite = conn->engine() == Engine::kSqlite;
  for (int rows : sizes) {
    std::vector<double> floor, staging, publish;
    for (int r = 0; r < runs; ++r) {
      // Each figure starts from an empty table with its indexes.
      Run(*conn, "DELETE FROM NVN");
      Run(*conn, "DELETE FROM TEV");
      floor.push_back(Floor(*conn, rows));
      Run(*conn, "DELETE FROM NVN");
      RunFigures f = StageAndPublish(*conn, rows);
      staging.push_back(f.stage_rows_per_s);
      publish.push_back(f.publish_ms);
    }
    double share = Median(staging) / Median(floor);
    std::printf("%-10s %7d rows  floor %8.0f rows/s  staging %8.0f rows/s  %5.0f %%  %s\n",
                db.engine().c_str(), rows, Median(floor), Median(staging), share * 100,
                share >= kStagingShareTarget ? "PASS" : "MISS");
    bool lock_target = sqlite && rows == kLockTargetRows;
    std::printf("%-10s %7d rows  publish %7.0f ms (%0.0f-%0.0f)%s\n", db.engine().c_str(), rows,
                Median(publish), *std::min_element(publish.begin(), publish.end()),
                *std::max_element(publish.begin(), publish.end()),
                lock_target ? (Median(publish) < kPublishLockTargetMs ? "  write lock < 400 ms PASS"
                                                                      : "  write lock < 400 ms MISS")
                            : "");
  }
}

}  // namespace
}  // namespace koru

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {50000, 150000};
  return koru::MeasureOnEachEngine("run_bench", [&](koru::BenchDatabase& db, const std::filesystem::path&) {
    koru::Measure(db, runs, sizes);
  });
}

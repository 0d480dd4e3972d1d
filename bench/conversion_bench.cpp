// Conversion benchmark: Vepa:MLQ_NVN's run over 10,000 employees with ten
// liquidated rows each and two carried-over concepts (some 120,000
// novelties), against the floor of the same number of rows inserted into NVN
// by one prepared statement in one transaction, in the same run.
//   conversion_bench [employees] [runs]        (default 10,000 and 3)
// Target: the run writes at least 33 % of the floor's rows per second.
// KORU_BENCH_PG=postgresql://... measures PostgreSQL too, in a schema of its
// own. A missed target is printed, not an error.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "frame/module.h"
#include "generation/convierte_mlq.h"
#include "host/lib/demo_data.h"
#include "host/lib/load_module.h"
#include "host/lib/schema_setup.h"
#include "model/emp.h"
#include "model/nvn.h"
#include "platform/classlib/progress_window.h"
#include "platform/data/column_codec.h"
#include "platform/runtime/scripted_screen.h"

namespace koru {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kShareTarget = 0.33;
constexpr const char* kConcepts[] = {"0001", "0010", "0011", "0012", "0013",
                                     "0020", "0030", "0040", "0200", "0210"};
constexpr const char* kCarried[] = {"0010", "0020"};

void Exec(Connection& conn, const std::string& sql) {
  if (!conn.Execute(sql)) Fail(sql + ": " + conn.error().message);
}

// The demo company, `employees` copies of its first employee in a payroll of
// their own, ten movement rows each in November 2026, and one novelty of each
// carried-over concept per employee in that period. Only the two concepts
// carry over.
void Populate(Connection& conn, int employees) {
  std::string error;
  if (!CreateSchema(conn, &error) || !LoadDemoData(conn, &error)) Fail(error);
  Exec(conn, "DELETE FROM CVR WHERE VARIABLE_ = 'NVN:NVNAMLQ' AND CONCEPTO NOT IN ('0010', '0020')");
  auto [columns, copied] = CopyEmployeeColumns(
      conn, {{"EMPLEADO", conn.Placeholder(1)}, {"DOCTO_IDENT", conn.Placeholder(1)}, {"TIPO_NOM", "'B1'"}});
  if (!conn.Begin()) Fail("begin: " + conn.error().message);
  auto copy = conn.Prepare("INSERT INTO EMP (" + columns + ") SELECT " + copied +
                           " FROM EMP WHERE EMPLEADO = '1001'");
  auto mlq = conn.Prepare(
      "INSERT INTO MLQ (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, EMPLEADO, CONCEPTO, HORAS, VALOR) VALUES "
      "('B1', '01', '2026', '11', '01', " +
      conn.Placeholder(1) + ", " + conn.Placeholder(2) + ", 8, " + conn.Placeholder(3) + ")");
  auto nvn = conn.Prepare(
      "INSERT INTO NVN (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, ENVIO, EMPLEADO, CONCEPTO, HORAS, VALOR, "
      "NUMERO, "
      "OPERACION) VALUES ('B1', '01', '2026', '11', '01', '01', " +
      conn.Placeholder(1) + ", " + conn.Placeholder(2) + ", 2, 150, 1, '')");
  if (!copy || !mlq || !nvn) Fail("prepare: " + conn.error().message);
  for (int i = 0; i < employees; ++i) {
    std::string code = "B" + std::to_string(100000 + i);
    copy->Bind(1, Value{code});
    if (copy->Next() == Statement::Step::kError) Fail("employee: " + copy->error().message);
    copy->Reset();
    for (int c = 0; c < 10; ++c) {
      mlq->Bind(1, Value{code});
      mlq->Bind(2, Value{std::string(kConcepts[c])});
      mlq->Bind(3, Value{1000.0 + i % 97 + c});
      if (mlq->Next() == Statement::Step::kError) Fail("movement: " + mlq->error().message);
      mlq->Reset();
    }
    for (const char* c : kCarried) {
      nvn->Bind(1, Value{code});
      nvn->Bind(2, Value{std::string(c)});
      if (nvn->Next() == Statement::Step::kError) Fail("novelty: " + nvn->error().message);
      nvn->Reset();
    }
  }
  if (!conn.Commit()) Fail("commit: " + conn.error().message);
}

// The floor: `rows` novelties inserted by one prepared statement in one
// transaction, then removed. Rows per second.
double Floor(Connection& conn, int64_t rows) {
  model::NVN n;
  std::string names, params;
  std::vector<const Field*> written;
  for (const Field* f : n.fields()) {
    if (f == &n.CNSNVN) continue;
    written.push_back(f);
    names += (names.empty() ? "" : ", ") + f->name();
    params += (params.empty() ? "" : ", ") + conn.Placeholder(static_cast<int>(written.size()));
  }
  auto start = Clock::now();
  if (!conn.Begin()) Fail("BEGIN: " + conn.error().message);
  auto insert = conn.Prepare("INSERT INTO NVN (" + names + ") VALUES (" + params + ")");
  if (!insert) Fail("floor insert: " + conn.error().message);
  for (int64_t i = 1; i <= rows; ++i) {
    n.Clear();
    n.TIPO_NOM = "B1";
    n.CLASE_NOM = "01";
    n.ANO = "2026";
    n.MES = "12";
    n.PERIODO = "01";
    n.ENVIO = "FL";
    n.NUMERO = static_cast<double>(i);
    n.EMPLEADO = "B" + std::to_string(100000 + (i - 1) / 12);
    n.CONCEPTO = kConcepts[(i - 1) % 10];
    n.VALOR = 1000.0 + i % 97;
    n.HORAS = 8;
    n.F_P_LIQ = 82000;
    n.F_NOVEDAD = 81986;
    n.CCOSTO = "CC01";
    n.OPERACION = "2";
    for (size_t c = 0; c < written.size(); ++c)
      insert->Bind(static_cast<int>(c + 1), ToColumnValue(*written[c], n.IsKeyComponent(written[c])));
    if (insert->Next() == Statement::Step::kError) Fail("floor insert: " + insert->error().message);
    insert->Reset();
  }
  if (!conn.Commit()) Fail("COMMIT: " + conn.error().message);
  double per_s = rows / (Ms(Clock::now() - start) / 1000);
  Exec(conn, "DELETE FROM NVN WHERE ENVIO = 'FL'");
  return per_s;
}

// The run as the window starts it, with its progress window and a yield per
// employee. Rows written per second; `written` gets the rows.
double Convert(Module& module, ScriptedScreen& screen, Connection& conn, int64_t* written) {
  ConversionRequest request;
  request.source = {"B1", "01", "2026", "11", "01"};
  request.target = {"B1", "01", "2026", "12", "01", "77"};
  request.f_fin_h = 82000;
  struct Host : ConversionHost {
    ProgressWindow* progress = nullptr;
    bool Progress(int percent, const std::string& text) override {
      progress->Show(percent, text);
      return progress->Yield();
    }
    bool EndOnError(const std::string& report) override { Fail(report); }
  } host;
  ConversionResult result = ConversionResult::kFailed;
  module.procedures().Register("Bench:Convertir", [&](ThreadContext& t, const ProcedureArgs&) {
    ProgressWindow progress(t, "Convertir Movimiento Liquidado en Novedades");
    host.progress = &progress;
    result = CONVIERTE_MLQ(module, t, request, host);
  });
  Exec(conn, "DELETE FROM NVN WHERE ENVIO = '77'");
  Exec(conn, "DELETE FROM TEV WHERE ENVIO = '77'");
  auto start = Clock::now();
  module.procedures().Start(module.session(), "Bench:Convertir");
  if (!screen.Settle()) Fail("the run did not end");
  double ms = Ms(Clock::now() - start);
  if (result != ConversionResult::kPublished) Fail("the run published nothing");
  auto count = conn.Prepare("SELECT COUNT(*) FROM NVN WHERE ENVIO = '77'");
  if (!count || count->Next() != Statement::Step::kRow) Fail("count: " + conn.error().message);
  *written = static_cast<int64_t>(ValueToNumber(count->Column(0)));
  return *written / (ms / 1000);
}

void Measure(const BenchDatabase& db, const std::filesystem::path& work, int employees, int runs) {
  auto conn = db.Connect();
  Populate(*conn, employees);
  int failures = 0;
  auto screen = std::make_unique<ScriptedScreen>(
      [&failures](const std::string& line) {
        ++failures;
        std::fprintf(stderr, "conversion_bench: screen: %s\n", line.c_str());
      },
      600000);
  ScriptedScreen* scripted = screen.get();
  std::unique_ptr<Module> module = LoadModule(std::move(screen), db.location(), work);
  scripted->Attach(module->session());
  module->ZEB.USUARIO = "DEMO";
  module->GLO.USUARIO = "DEMO";
  module->GLO.COMPANIA = "01";
  std::vector<double> run_rates, floor_rates;
  int64_t written = 0;
  for (int r = 0; r < runs; ++r) {
    run_rates.push_back(Convert(*module, *scripted, *conn, &written));
    floor_rates.push_back(Floor(*conn, written));
  }
  if (failures) Fail("the screen reported failures");
  double share = Median(run_rates) / Median(floor_rates);
  std::printf("%-10s %6d employees  %7lld novelties  floor %8.0f rows/s  run %8.0f rows/s  %5.0f %%  %s\n",
              db.engine().c_str(), employees, static_cast<long long>(written), Median(floor_rates),
              Median(run_rates), share * 100, share >= kShareTarget ? "PASS" : "MISS");
}

}  // namespace
}  // namespace koru

int main(int argc, char** argv) {
  int employees = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  return koru::MeasureOnEachEngine("conversion_bench",
                                   [&](koru::BenchDatabase& db, const std::filesystem::path& work) {
                                     koru::Measure(db, work, employees, runs);
                                   });
}

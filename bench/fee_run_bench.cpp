// Fee run benchmark: the fee window's run over pending fee payments (a fee
// and a withholding novelty each), from "Continuar con Informe" to the
// window closed, against the insert floor of the same number of novelties
// (one prepared INSERT in one transaction), in the same run. Target: the
// run's novelties per second at least 33 % of the floor's.
//   fee_run_bench [payments] [runs]     (default 20,000 payments, 3 runs)
// KORU_BENCH_PG=postgresql://... measures PostgreSQL too, in a schema of its
// own. A missed target is printed, not an error: the exit status is 1 only
// when a step could not be measured.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/demo_clerk.h"
#include "frame/module.h"
#include "host/lib/demo_data.h"
#include "host/lib/load_module.h"
#include "host/lib/schema_setup.h"
#include "model/emp.h"
#include "platform/runtime/scripted_screen.h"

namespace koru {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kShareTarget = 0.33;
constexpr int kPaymentsPerContract = 10;
constexpr const char* kFeeWindow = "Koru:WinClaHon";

void Run(Connection& conn, const std::string& sql) {
  if (!conn.Execute(sql)) Fail(sql + ": " + conn.error().message);
}

// The demo company, then one employee of the administrative payroll per
// contract (copies of the demo's first), each contract with its pending
// payments, in one transaction.
void Populate(Connection& conn, int payments) {
  std::string error;
  if (!CreateSchema(conn, &error) || !LoadDemoData(conn, &error)) Fail(error);
  const bool sqlite = conn.engine() == Engine::kSqlite;
  Run(conn, "DELETE FROM EMPP");
  Run(conn, "DELETE FROM EMPM");
  model::EMP emp;
  std::string columns, copied;
  for (const Field* f : emp.fields()) {
    const std::string& name = f->name();
    columns += (columns.empty() ? "" : ", ") + name;
    std::string source = name;
    if (name == "EMPLEADO" || name == "CODIGO_B") source = sqlite ? "?1" : "CAST($1 AS VARCHAR)";
    copied += (copied.empty() ? "" : ", ") + source;
  }
  if (!conn.Begin()) Fail("begin: " + conn.error().message);
  auto employee = conn.Prepare("INSERT INTO EMP (" + columns + ") SELECT " + copied +
                               " FROM EMP WHERE EMPLEADO = '1001'");
  auto contract = conn.Prepare(
      "INSERT INTO EMPM (EMPLEADO, CNSEMPH, ASIGNATRURA, VALOR, HORAS, ACUM_PAG, TIPO, AREA, CCOSTO) VALUES "
      "(" +
      conn.Placeholder(1) + ", '1', 'FORMACION', 1000, 1000, 0, 'A', 'ADM', 'CC01')");
  auto payment = conn.Prepare(
      "INSERT INTO EMPP (CNSEMPP, EMPLEADO, CNSEMPH, ASIGNATRURA, ESTADO, VALOR, F_PAGO) VALUES (" +
      conn.Placeholder(1) + ", " + conn.Placeholder(2) + ", '1', 'FORMACION', '1', 850.4, '2026-12-20')");
  if (!employee || !contract || !payment) Fail("prepare: " + conn.error().message);
  const int contracts = (payments + kPaymentsPerContract - 1) / kPaymentsPerContract;
  int made = 0;
  for (int c = 0; c < contracts; ++c) {
    std::string code = std::to_string(20001 + c);
    employee->Bind(1, Value{code});
    contract->Bind(1, Value{code});
    if (employee->Next() == Statement::Step::kError) Fail("employee: " + employee->error().message);
    if (contract->Next() == Statement::Step::kError) Fail("contract: " + contract->error().message);
    employee->Reset();
    contract->Reset();
    for (int p = 0; p < kPaymentsPerContract && made < payments; ++p, ++made) {
      payment->Bind(1, Value{"H" + code + "-" + std::to_string(p)});
      payment->Bind(2, Value{code});
      if (payment->Next() == Statement::Step::kError) Fail("payment: " + payment->error().message);
      payment->Reset();
    }
  }
  if (!conn.Commit()) Fail("commit: " + conn.error().message);
}

// One fee run from the window: milliseconds, and the novelties it wrote.
double FeeRun(const std::string& location, const std::filesystem::path& work, Connection& conn,
              long* written) {
  Run(conn, "DELETE FROM NVN WHERE CONCEPTO IN ('0400', '0410')");
  std::unique_ptr<DemoClerk> clerk = LoadDemoClerk(location, work, "fee_run_bench", 600000);
  std::unique_ptr<Module>& module = clerk->module;
  ScriptedScreen* scripted = clerk->screen;
  module->GLO.TIPO_NOM = "01";
  module->GLO.CLASE_NOM = "01";
  module->GLO.ANO = "2026";
  module->GLO.MES = "12";
  module->GLO.PRD = "02";
  module->GLO.ENVIO = "01";
  module->procedures().Register("Koru:BrwNVNHON", [](ThreadContext&, const ProcedureArgs&) {});
  module->procedures().Start(module->session(), kFeeWindow);
  if (!scripted->Settle()) Fail("the fee window did not open");
  scripted->ExpectMessage("No Indico Clasificacion", kButtonOk);
  auto start = Clock::now();
  if (scripted->Press("?BUTTON3") != "") Fail("the fee window did not run");
  double ms = Ms(Clock::now() - start);
  if (clerk->failures) Fail("the screen reported failures");
  auto count = conn.Prepare("SELECT COUNT(*) FROM NVN WHERE CONCEPTO IN ('0400', '0410')");
  if (!count || count->Next() != Statement::Step::kRow) Fail("count: " + conn.error().message);
  *written = static_cast<long>(ValueToNumber(count->Column(0)));
  return ms;
}

void Measure(const BenchDatabase& db, const std::filesystem::path& work, int payments, int runs) {
  auto conn = db.Connect();
  Populate(*conn, payments);
  std::vector<double> floor, run;
  long written = 0;
  const int novelties = payments * 2;
  for (int r = 0; r < runs; ++r) {
    Run(*conn, "DELETE FROM NVN WHERE ENVIO = '99'");
    floor.push_back(InsertFloor(*conn, novelties, [](model::NVN& nvn, int i) {
      nvn.Clear();
      nvn.TIPO_NOM = "01";
      nvn.CLASE_NOM = "01";
      nvn.ANO = "2026";
      nvn.MES = "12";
      nvn.PERIODO = "02";
      nvn.ENVIO = "99";
      nvn.NUMERO = i;
      nvn.EMPLEADO = std::to_string(20001 + (i - 1) / (2 * kPaymentsPerContract));
      nvn.CONCEPTO = i % 2 ? "0400" : "0410";
      nvn.VALOR = i % 2 ? 850 : 85;
      nvn.TASA = i % 2 ? 0 : 850.4;
      nvn.F_P_LIQ = 82000;
      nvn.F_NOVEDAD = 82000;
      nvn.N_PRESTAMO = "H" + std::to_string(i);
      nvn.CCOSTO = "CC01";
      nvn.AREA = "ADM";
      nvn.OPERACION = " ";
    }));
    Run(*conn, "DELETE FROM NVN WHERE ENVIO = '99'");
    double ms = FeeRun(db.location(), work, *conn, &written);
    if (written != novelties) Fail("the run wrote " + std::to_string(written) + " novelties");
    run.push_back(novelties / (ms / 1000));
  }
  double share = Median(run) / Median(floor);
  std::printf(
      "%-10s %6d payments %6d novelties  floor %8.0f rows/s  fee run %8.0f rows/s (%.0f ms)  %4.0f %%  %s\n",
      db.engine().c_str(), payments, novelties, Median(floor), Median(run), novelties / Median(run) * 1000,
      share * 100, share >= kShareTarget ? "PASS" : "MISS");
}

}  // namespace
}  // namespace koru

int main(int argc, char** argv) {
  int payments = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
  int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  return koru::MeasureOnEachEngine("fee_run_bench",
                                   [&](koru::BenchDatabase& db, const std::filesystem::path& work) {
                                     koru::Measure(db, work, payments, runs);
                                   });
}

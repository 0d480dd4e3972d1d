// Criteria generation over many employees: a type F run (unattended, trace
// on) and a type N run from days of salary (from the window, trace off),
// each against the floor of the same novelty rows inserted into NVN by one
// prepared statement in one transaction, in the same run:
//   - F: at least 50 % of the floor's rows per second;
//   - N with days (one salary read per employee, the payroll type read
//     once): at least 25 %;
//   - U, profit sharing by days and income with absences subtracted (an
//     absence read and an income sum per employee, the export file written):
//     at least 25 %.
//   criteria_bench [employees] [runs]      (default 50,000 and 3)
// KORU_BENCH_PG=postgresql://... measures PostgreSQL too, in a schema of its
// own. A missed target is printed, not an error: the exit status is 1 only
// when a step could not be measured.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "frame/module.h"
#include "generation/batch_control.h"
#include "generation/win_nv_crit.h"
#include "host/lib/demo_data.h"
#include "host/lib/load_module.h"
#include "host/lib/schema_setup.h"
#include "model/emp.h"
#include "model/nvn.h"
#include "platform/data/column_codec.h"
#include "platform/runtime/scripted_screen.h"

namespace koru {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFactorTarget = 0.50;
constexpr double kDaysTarget = 0.25;
constexpr double kProfitTarget = 0.25;
constexpr const char* kConcept = "0011";

void Run(Connection& conn, const std::string& sql) {
  if (!conn.Execute(sql)) Fail(sql + ": " + conn.error().message);
}

// The demo company, then `employees` active employees of the administrative
// payroll (copies of the demo's first employee) with one salary row each.
void Populate(Connection& conn, size_t employees) {
  std::string error;
  if (!CreateSchema(conn, &error) || !LoadDemoData(conn, &error)) Fail(error);
  // Only the bench's employees are in the measured payroll.
  Run(conn, "UPDATE EMP SET ESTADO = 'R' WHERE TIPO_NOM = '01' AND CLASE_NOM = '01'");
  if (!conn.Begin()) Fail("begin: " + conn.error().message);
  CopyDemoEmployee(conn, employees,
                   {{"TIPO_NOM", "'01'"}, {"CLASE_NOM", "'01'"}, {"ESTADO", "''"}, {"CODIGO_B", "''"}});
  Run(conn,
      "INSERT INTO HSL (EMPLEADO, F_SALARIO, TPSALARIO, SALARIO) SELECT EMPLEADO, '2026-01-01', 'F', 3000 "
      "FROM EMP "
      "WHERE EMPLEADO LIKE 'B%'");
  if (!conn.Commit()) Fail("commit: " + conn.error().message);
  // Profit sharing: every employee has accumulations and an income in
  // 2025, and one employee in ten a week of incapacity.
  Run(conn, "DELETE FROM CPR WHERE TIPO_NOM = '01' AND CLASE_NOM = '01' AND ANO = '2025' AND MES = '06'");
  Run(conn,
      "INSERT INTO CPR (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, DESCRIPCION, F_INI, F_FIN, CIERRE, ESTADO) "
      "VALUES ('01', '01', '2025', '06', '01', 'Junio', '2025-06-01', '2025-06-30', 'S', '')");
  Run(conn, "INSERT INTO CAD (AGRUPACION, CONCEPTO) VALUES ('BPTU', 'BI1')");
  if (!conn.Begin()) Fail("begin: " + conn.error().message);
  Run(conn,
      "INSERT INTO ACU (EMPLEADO, TIPO_NOM, CLASE_NOM, ANO, MES, CONCEPTO, HORAS, VALOR) SELECT EMPLEADO, "
      "'01', '01', '2025', '06', 'BI1', 0, 1000 FROM EMP WHERE EMPLEADO LIKE 'B%'");
  Run(conn,
      "INSERT INTO MLQ (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, EMPLEADO, CONCEPTO, HORAS, VALOR) SELECT "
      "'01', "
      "'01', '2025', '06', '01', EMPLEADO, 'BI1', 0, 1000 FROM EMP WHERE EMPLEADO LIKE 'B%'");
  Run(conn,
      "INSERT INTO INE (EMPLEADO, F_INI, F_FIN) SELECT EMPLEADO, '2025-03-01', '2025-03-07' FROM EMP WHERE "
      "EMPLEADO LIKE 'B%0'");
  if (!conn.Commit()) Fail("commit: " + conn.error().message);
  for (const auto& [key, value] :
       std::vector<std::pair<std::string, std::string>>{{"Vepa:CptPropE", kConcept},
                                                        {"Koru:CptoUtil", kConcept},
                                                        {"Koru:TipCal", "M"},
                                                        {"Koru:TipAu", "I"},
                                                        {"Koru:TipCld", "C"},
                                                        {"Koru:AgrupAC", "BPTU"}}) {
    Run(conn, "DELETE FROM VSV WHERE IDVARIABLE = '" + key + "'");
    Run(conn, "INSERT INTO VSV (IDVARIABLE, COMPANIA, USUARIO, DESCRIPCION, TIPO, DEFECTO, VALOR) VALUES ('" +
                  key + "', '01', 'DEMO', 'Variable', 'Alfanumerica', '', '" + value + "')");
  }
}

void ClearBatch(Connection& conn) {
  Run(conn,
      "DELETE FROM NVN WHERE TIPO_NOM = '01' AND CLASE_NOM = '01' AND ANO = '2026' AND MES = '12' AND "
      "PERIODO = '02' AND ENVIO = '02'");
  Run(conn, "DELETE FROM TEV WHERE ENVIO = '02'");
}

// The floor: one novelty per employee inserted by one prepared statement in
// one transaction. Rows per second.
double Floor(Connection& conn, size_t employees) {
  return InsertFloor(conn, static_cast<int>(employees), [](model::NVN& nvn, int i) {
    nvn.Clear();
    StampBatchKeys({"01", "01", "2026", "12", "02", "02"}, nvn);
    nvn.NUMERO = i;
    nvn.EMPLEADO = "B" + std::to_string(100000 + i - 1);
    nvn.CONCEPTO = kConcept;
    nvn.VALOR = 1500;
    nvn.OPERACION = " ";
  });
}

struct Clerk {
  std::unique_ptr<Module> module;
  ScriptedScreen* screen = nullptr;
};

Clerk SignIn(const std::string& location, const std::filesystem::path& work) {
  Clerk clerk;
  auto screen = std::make_unique<ScriptedScreen>(
      [](const std::string& line) { std::fprintf(stderr, "criteria_bench: screen: %s\n", line.c_str()); },
      600000);
  clerk.screen = screen.get();
  clerk.module = LoadModule(std::move(screen), location, work);
  clerk.screen->Attach(clerk.module->session());
  Module& m = *clerk.module;
  m.ZEB.USUARIO = "DEMO";
  m.ZEB.GRUPO = "NOMI";
  m.ZEB.APLICACION = "NOMINA";
  m.ZEB.CNFOPCION = "1.0";
  m.ZEB.COMPANIA = "01";
  m.GLO.USUARIO = "DEMO";
  m.GLO.COMPANIA = "01";
  m.GLO.CIAUSR = "01";
  m.GLO.TIPO_NOM = "01";
  m.GLO.CLASE_NOM = "01";
  m.GLO.ANO = "2026";
  m.GLO.MES = "12";
  m.GLO.PRD = "02";
  m.GLO.ENVIO = "02";
  m.GLO.CONCEPTO = kConcept;
  return clerk;
}

long Rows(Connection& conn) {
  auto stmt = conn.Prepare(
      "SELECT COUNT(*) FROM NVN WHERE ENVIO = '02' AND TIPO_NOM = '01' AND CLASE_NOM = '01' "
      "AND ANO = '2026' AND MES = '12' AND PERIODO = '02'");
  return stmt && stmt->Next() == Statement::Step::kRow ? static_cast<long>(ValueToNumber(stmt->Column(0)))
                                                       : -1;
}

// The F run, unattended with the trace on. Rows per second.
double FactorRun(Clerk& clerk, Connection& conn, size_t employees) {
  Module& m = *clerk.module;
  m.ZEB.PROCESO_WEB = "Foxu.exe";
  m.KORU.PARAM_TIPO = "F";
  m.KORU.PARAM_VALOR = 10;
  auto start = Clock::now();
  m.procedures().Start(m.session(), std::string(kWinNvCritProcedure));
  if (!clerk.screen->Settle()) Fail("the F run did not end");
  double seconds = Ms(Clock::now() - start) / 1000;
  if (Rows(conn) != static_cast<long>(employees))
    Fail("the F run wrote " + std::to_string(Rows(conn)) + " rows");
  return employees / seconds;
}

// A run from the window with the trace off: `typed` goes into the window's
// fields, then "Aceptar" runs it. Rows per second.
double WindowRun(Clerk& clerk, Connection& conn, size_t employees, const std::string& name,
                 const std::vector<std::pair<std::string_view, std::string>>& typed) {
  Module& m = *clerk.module;
  m.ZEB.PROCESO_WEB = "koru";
  m.procedures().Start(m.session(), std::string(kWinNvCritProcedure));
  if (!clerk.screen->Settle()) Fail("the window did not open");
  for (const auto& [label, text] : typed)
    if (clerk.screen->Type(std::string(label), text) != "") Fail(std::string(label) + " not typed");
  auto start = Clock::now();
  clerk.screen->Press(std::string(kWinNvCritAccept));
  double seconds = Ms(Clock::now() - start) / 1000;
  while (auto box = clerk.screen->PendingMessage()) clerk.screen->Answer(kButtonOk);
  clerk.screen->Settle();
  if (Rows(conn) != static_cast<long>(employees))
    Fail("the " + name + " run wrote " + std::to_string(Rows(conn)) + " rows");
  return employees / seconds;
}

void Measure(const BenchDatabase& db, const std::filesystem::path& work, size_t employees, int runs) {
  auto conn = db.Connect();
  Populate(*conn, employees);
  Clerk clerk = SignIn(db.location(), work);
  std::vector<double> floor, factor, days, profit;
  for (int r = 0; r < runs; ++r) {
    ClearBatch(*conn);
    floor.push_back(Floor(*conn, employees));
    ClearBatch(*conn);
    factor.push_back(FactorRun(clerk, *conn, employees));
    ClearBatch(*conn);
    // N from 15 days of salary.
    days.push_back(WindowRun(clerk, *conn, employees, "N", {{kWinNvCritDays, "15"}}));
    ClearBatch(*conn);
    // U, profit sharing of 1,000,000.
    profit.push_back(
        WindowRun(clerk, *conn, employees, "U", {{kWinNvCritType, "U"}, {kWinNvCritValue, "1000000"}}));
  }
  double f = Median(factor) / Median(floor), n = Median(days) / Median(floor);
  double u = Median(profit) / Median(floor);
  std::printf("%-10s %7zu employees  floor %8.0f rows/s\n", db.engine().c_str(), employees, Median(floor));
  std::printf("%-10s F unattended, trace on   %8.0f rows/s  %5.0f %%  (target %3.0f %%)  %s\n",
              db.engine().c_str(), Median(factor), f * 100, kFactorTarget * 100,
              f >= kFactorTarget ? "PASS" : "MISS");
  std::printf("%-10s N days, window, trace off %8.0f rows/s  %5.0f %%  (target %3.0f %%)  %s\n",
              db.engine().c_str(), Median(days), n * 100, kDaysTarget * 100,
              n >= kDaysTarget ? "PASS" : "MISS");
  std::printf("%-10s U profit sharing, window %8.0f rows/s  %5.0f %%  (target %3.0f %%)  %s\n",
              db.engine().c_str(), Median(profit), u * 100, kProfitTarget * 100,
              u >= kProfitTarget ? "PASS" : "MISS");
}

}  // namespace
}  // namespace koru

int main(int argc, char** argv) {
  size_t employees = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50000;
  int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  return koru::MeasureOnEachEngine("criteria_bench",
                                   [&](koru::BenchDatabase& db, const std::filesystem::path& work) {
                                     koru::Measure(db, work, employees, runs);
                                   });
}

// The special tip (type E) over many employees, each with 2 liquidated lines
// and 2 novelties of the paid-hours grouping, against the floor of the same
// work done raw in the same run: the employee query, the two bound hour reads
// of every employee (each statement prepared once) and the tip novelties
// inserted by one prepared statement in one transaction. Target: the run
// within 3 times the floor's time, from the window (trace off) and
// unattended (trace on, as the hub runs it).
//   tips_bench [employees] [runs]      (default 10,000 and 3)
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
#include "generation/batch_control.h"
#include "generation/win_nv_crit.h"
#include "host/lib/demo_data.h"
#include "host/lib/schema_setup.h"
#include "model/emp.h"

namespace koru {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kTarget = 3.0;
constexpr const char* kConcept = "0011";
constexpr const char* kHoursCondition =
    " AND TIPO_NOM = '01' AND CLASE_NOM = '01' AND ANO = '2026' AND MES = '12' AND PERIODO IN ('02') AND "
    "CONCEPTO IN (SELECT CONCEPTO FROM CAD WHERE AGRUPACION = 'BH')";

void Run(Connection& conn, const std::string& sql) {
  if (!conn.Execute(sql)) Fail(sql + ": " + conn.error().message);
}

void Variable(Connection& conn, const std::string& key, const std::string& value) {
  Run(conn, "DELETE FROM VSV WHERE IDVARIABLE = '" + key + "'");
  Run(conn, "INSERT INTO VSV (IDVARIABLE, COMPANIA, USUARIO, DESCRIPCION, TIPO, DEFECTO, VALOR) VALUES ('" +
                key + "', '01', 'DEMO', 'Prueba', 'Alfanumerica', '', '" + value + "')");
}

// The demo company, then `employees` employees of the administrative payroll
// (copies of the demo's first employee) with 3 points in their subgroup, 2
// liquidated lines and 2 novelties of another batch in the hours grouping.
void Populate(Connection& conn, size_t employees) {
  std::string error;
  if (!CreateSchema(conn, &error) || !LoadDemoData(conn, &error)) Fail(error);
  // Only the bench's employees are in the measured payroll.
  Run(conn, "UPDATE EMP SET TIPO_NOM = 'XX' WHERE TIPO_NOM = '01' AND CLASE_NOM = '01'");
  Run(conn, "DELETE FROM MLQ WHERE TIPO_NOM = '01' AND CLASE_NOM = '01'");
  Run(conn, "DELETE FROM NVN WHERE TIPO_NOM = '01' AND CLASE_NOM = '01' AND ANO = '2026' AND MES = '12'");
  if (!conn.Begin()) Fail("begin: " + conn.error().message);
  CopyDemoEmployee(conn, employees,
                   {{"TIPO_NOM", "'01'"},
                    {"CLASE_NOM", "'01'"},
                    {"ESTADO", "''"},
                    {"CODIGO_B", "''"},
                    {"SUBGRUPO", "'3'"}});
  for (const char* c : {"0001", "0002", "0003", "0004"})
    Run(conn, std::string("INSERT INTO CAD (AGRUPACION, CONCEPTO) VALUES ('BH', '") + c + "')");
  for (const char* c : {"0001", "0002"})
    Run(conn,
        std::string("INSERT INTO MLQ (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, EMPLEADO, CONCEPTO, HORAS, "
                    "VALOR, OFICIO) SELECT '01', '01', '2026', '12', '02', EMPLEADO, '") +
            c + "', 40, 0, '' FROM EMP WHERE EMPLEADO LIKE 'B%'");
  for (const char* c : {"0003", "0004"})
    Run(conn,
        std::string("INSERT INTO NVN (TIPO_NOM, CLASE_NOM, NUMERO, ENVIO, ANO, MES, PERIODO, EMPLEADO, "
                    "CONCEPTO, VALOR, HORAS, OPERACION) SELECT '01', '01', 1, '01', '2026', '12', '02', "
                    "EMPLEADO, '") +
            c + "', 0, 8, ' ' FROM EMP WHERE EMPLEADO LIKE 'B%'");
  if (!conn.Commit()) Fail("commit: " + conn.error().message);
  Variable(conn, "Vepa:CptPropE", kConcept);
  Variable(conn, "Vepa:AgrCptHrs", "BH");
  Run(conn, std::string("DELETE FROM CVR WHERE CONCEPTO = '") + kConcept + "'");
  Run(conn, std::string("INSERT INTO CVR (CONCEPTO, VARIABLE_, DATO) VALUES ('") + kConcept +
                "', 'Vepa:TablaOfi', 'S')");
}

void ClearBatch(Connection& conn) {
  Run(conn,
      "DELETE FROM NVN WHERE TIPO_NOM = '01' AND CLASE_NOM = '01' AND ANO = '2026' AND MES = '12' AND "
      "PERIODO = '02' AND ENVIO = '02'");
  Run(conn, "DELETE FROM TEV WHERE ENVIO = '02'");
}

long Rows(Connection& conn) {
  auto stmt = conn.Prepare(
      "SELECT COUNT(*) FROM NVN WHERE ENVIO = '02' AND TIPO_NOM = '01' AND CLASE_NOM = '01' "
      "AND ANO = '2026' AND MES = '12' AND PERIODO = '02'");
  return stmt && stmt->Next() == Statement::Step::kRow ? static_cast<long>(ValueToNumber(stmt->Column(0)))
                                                       : -1;
}

// The floor: the employee query, each employee's two hour reads with the
// employee bound, and one tip novelty per employee inserted raw. Seconds.
double Floor(Connection& conn, size_t employees) {
  auto start = Clock::now();
  std::vector<std::string> codes;
  {
    auto query = conn.PrepareRead(
        "SELECT * FROM EMP WHERE TIPO_NOM = '01' AND CLASE_NOM = '01' ORDER BY EMP.APELLIDO,EMP.EMPLEADO");
    if (!query) Fail("floor employees: " + conn.error().message);
    while (query->Next() == Statement::Step::kRow) codes.push_back(ValueToText(query->Column(0)));
  }
  std::string bound = "EMPLEADO = " + conn.Placeholder(1);
  auto mlq = conn.Prepare("SELECT PERIODO, EMPLEADO, CONCEPTO, HORAS, OFICIO FROM MLQ WHERE " + bound +
                          kHoursCondition);
  auto nvn = conn.Prepare("SELECT PERIODO, EMPLEADO, CONCEPTO, HORAS, OFICIO, VLR_PUNTO FROM NVN WHERE " +
                          bound + kHoursCondition);
  if (!mlq || !nvn) Fail("floor hours: " + conn.error().message);
  std::vector<double> hours;
  for (const std::string& code : codes) {
    double sum = 0;
    for (Statement* s : {mlq.get(), nvn.get()}) {
      s->Bind(1, Value{code});
      while (s->Next() == Statement::Step::kRow) sum += ValueToNumber(s->Column(3));
      s->Reset();
    }
    hours.push_back(sum);
  }
  if (codes.size() != employees) Fail("the floor read " + std::to_string(codes.size()) + " employees");
  InsertFloor(conn, static_cast<int>(codes.size()), [&](model::NVN& row, int i) {
    row.Clear();
    StampBatchKeys({"01", "01", "2026", "12", "02", "02"}, row);
    row.NUMERO = i;
    row.EMPLEADO = codes[static_cast<size_t>(i - 1)];
    row.CONCEPTO = kConcept;
    row.VALOR = 1;
    row.HORAS = hours[static_cast<size_t>(i - 1)];
    row.OPERACION = " ";
  });
  return Ms(Clock::now() - start) / 1000;
}

// The run, from the window (trace off) or unattended (trace on). Seconds.
double TipRun(DemoClerk& clerk, Connection& conn, size_t employees, bool unattended) {
  Module& m = *clerk.module;
  m.GLO.TIPO_NOM = "01";
  m.GLO.CLASE_NOM = "01";
  m.GLO.ANO = "2026";
  m.GLO.MES = "12";
  m.GLO.PRD = "02";
  m.GLO.ENVIO = "02";
  m.GLO.CONCEPTO = kConcept;
  m.KORU.PARAM_TIPO = "E";
  m.KORU.PARAM_VALOR = 1000000;
  m.ZEB.PROCESO_WEB = unattended ? "Foxu.exe" : "koru";
  Clock::time_point start;
  if (unattended) {
    start = Clock::now();
    m.procedures().Start(m.session(), std::string(kWinNvCritProcedure));
    if (!clerk.screen->Settle()) Fail("the unattended run did not end");
  } else {
    m.procedures().Start(m.session(), std::string(kWinNvCritProcedure));
    if (!clerk.screen->Settle()) Fail("the window did not open");
    if (clerk.screen->Type(std::string(kWinNvCritType), "E") != "" ||
        clerk.screen->Type(std::string(kWinNvCritValue), "1000000") != "")
      Fail("the window took no value");
    start = Clock::now();
    clerk.screen->Press(std::string(kWinNvCritAccept));
    if (!clerk.screen->Settle()) Fail("the run did not end");
  }
  double seconds = Ms(Clock::now() - start) / 1000;
  while (auto box = clerk.screen->PendingMessage()) clerk.screen->Answer(kButtonOk);
  clerk.screen->Settle();
  if (Rows(conn) != static_cast<long>(employees))
    Fail("the tip run wrote " + std::to_string(Rows(conn)) + " rows");
  return seconds;
}

void Measure(const BenchDatabase& db, const std::filesystem::path& work, size_t employees, int runs) {
  auto conn = db.Connect();
  Populate(*conn, employees);
  auto clerk = LoadDemoClerk(db.location(), work, "tips_bench", 600000);
  std::vector<double> floor, desktop, unattended;
  for (int r = 0; r < runs; ++r) {
    ClearBatch(*conn);
    floor.push_back(Floor(*conn, employees));
    ClearBatch(*conn);
    desktop.push_back(TipRun(*clerk, *conn, employees, false));
    ClearBatch(*conn);
    unattended.push_back(TipRun(*clerk, *conn, employees, true));
  }
  if (clerk->failures > 0) Fail("the screen reported " + std::to_string(clerk->failures) + " failures");
  double f = Median(floor);
  std::printf("%-10s %7zu employees  floor %8.3f s\n", db.engine().c_str(), employees, f);
  for (const auto& [name, times] :
       {std::pair{"window, trace off ", &desktop}, std::pair{"unattended, trace", &unattended}}) {
    double ratio = Median(*times) / f;
    std::printf("%-10s E %s %8.3f s  %5.2f x floor  (target %.0f x)  %s\n", db.engine().c_str(), name,
                Median(*times), ratio, kTarget, ratio <= kTarget ? "PASS" : "MISS");
  }
}

}  // namespace
}  // namespace koru

int main(int argc, char** argv) {
  size_t employees = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10000;
  int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  return koru::MeasureOnEachEngine("tips_bench",
                                   [&](koru::BenchDatabase& db, const std::filesystem::path& work) {
                                     koru::Measure(db, work, employees, runs);
                                   });
}

// Advance benchmark: Koru:GenAnticipos called unattended through the hub over
// a payroll of 50,000 employees and 3 advance concepts, with the vacation
// check and the incapacity control on (150,000 novelties), against the floor
// of the same number of rows inserted into NVN by one prepared statement in
// one transaction, in the same run (target: at least 25 % of its rows per
// second).
//   advances_bench [employees]          (default 50,000)
// KORU_BENCH_PG=postgresql://... measures PostgreSQL too, in a schema of its
// own. A missed target is printed, not an error: the exit status is 1 only
// when a step could not be measured.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_support.h"
#include "generation/batch_control.h"
#include "host/lib/demo_data.h"
#include "host/lib/schema_setup.h"
#include "host/lib/sign_in.h"
#include "model/cnm.h"
#include "model/cpr.h"
#include "model/cpt.h"
#include "model/cvr.h"
#include "model/emp.h"
#include "model/env.h"
#include "model/hsl.h"
#include "model/ine.h"
#include "model/nom.h"
#include "model/tnm.h"
#include "model/vac.h"
#include "model/zus.h"
#include "platform/data/file_manager.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kShareTarget = 0.25;
constexpr int kConcepts = 3;
// The SQL statements the run sends per employee: its salary row, and its
// vacation rows or incapacity rows only when it has some (one employee in 10
// and one in 20 here; the run reads who has them once). The payroll row is
// read once for the payroll.
constexpr double kStatementsPerEmployee = 1 + 1.0 / 10 + 1.0 / 20;

void Run(Connection& conn, const std::string& sql) {
  if (!conn.Execute(sql)) Fail(sql + ": " + conn.error().message);
}

void Add(Connection& conn, Record& record) {
  ErrorStatus status;
  FileManager file(conn, record, status);
  if (file.Insert() != kLevelBenign) Fail(std::string(record.table()) + ": " + status.file_message());
}

// The demo company plus payroll BN/BN: November 2026, 30 days of 8 hours;
// `employees` employees on a fixed salary, every tenth leaving on vacation
// on the 21st and every twentieth with an incapacity of 10 days; three
// advance concepts (period salary, fixed amount, advance hours), each with the
// vacation check. The demo's own advance concepts are switched off.
void Prepare(Connection& conn, int employees) {
  std::string error;
  if (!CreateSchema(conn, &error) || !LoadDemoData(conn, &error)) Fail("demo data: " + error);
  Run(conn, "DELETE FROM CVR WHERE VARIABLE_ = 'NVN:MnjAnticipos'");
  Run(conn, "UPDATE VSV SET VALOR = '20' WHERE IDVARIABLE = 'Nvn:CtrolIncapac'");
  if (!conn.Begin()) Fail("BEGIN: " + conn.error().message);
  model::TNM tnm;
  tnm.Clear();
  tnm.TIPO_NOM = "BN";
  tnm.DIAS_P = 30;
  tnm.HRS_DIA = 8;
  tnm.HRS_ANTICIPO = 120;
  Add(conn, tnm);
  model::CNM cnm;
  cnm.Clear();
  cnm.CLASE_NOM = "BN";
  Add(conn, cnm);
  model::NOM nom;
  nom.Clear();
  nom.TIPO_NOM = "BN";
  nom.CLASE_NOM = "BN";
  nom.Calendario = "C";
  Add(conn, nom);
  model::CPR cpr;
  cpr.Clear();
  cpr.TIPO_NOM = "BN";
  cpr.CLASE_NOM = "BN";
  cpr.ANO = "2026";
  cpr.MES = "11";
  cpr.PERIODO = "01";
  cpr.F_INI = DateFromParts(11, 1, 2026);
  cpr.F_FIN = DateFromParts(11, 30, 2026);
  Add(conn, cpr);
  model::ENV env;
  env.Clear();
  env.ENVIO = "07";
  env.DESCRIPCION = "Anticipos de prueba";
  env.AUTOMATICO = "N";
  Add(conn, env);
  struct Variable {
    const char* concepto;
    const char* variable;
    const char* dato;
  };
  for (int c = 1; c <= kConcepts; ++c) {
    model::CPT cpt;
    cpt.Clear();
    cpt.CONCEPTO = "900" + std::to_string(c);
    cpt.DESCRIPCION = "Anticipo " + std::to_string(c);
    cpt.TIPO = "D";
    cpt.PRIORIDAD = 900 + c;
    Add(conn, cpt);
  }
  for (Variable v :
       {Variable{"9001", "NVN:TpAnticipo", "SALARIOP"}, Variable{"9001", "NVN:Porcent", "5000"},
        Variable{"9002", "NVN:TpAnticipo", "FIJO"}, Variable{"9002", "NVN:VlrAnticipoF", "100000"},
        Variable{"9003", "NVN:TpAnticipo", "SALARIO"}, Variable{"9003", "NVN:Redondeo", "N"}}) {
    model::CVR cvr;
    cvr.Clear();
    cvr.CONCEPTO = v.concepto;
    cvr.VARIABLE_ = v.variable;
    cvr.DATO = v.dato;
    Add(conn, cvr);
  }
  for (int c = 1; c <= kConcepts; ++c) {
    for (const char* variable : {"NVN:MnjAnticipos", "NVN:RevVaca"}) {
      model::CVR cvr;
      cvr.Clear();
      cvr.CONCEPTO = "900" + std::to_string(c);
      cvr.VARIABLE_ = variable;
      cvr.DATO = "S";
      Add(conn, cvr);
    }
  }
  model::EMP emp;
  model::HSL hsl;
  model::VAC vac;
  model::INE ine;
  for (int i = 0; i < employees; ++i) {
    std::string code = "B" + std::to_string(100000 + i);
    emp.Clear();
    emp.EMPLEADO = code;
    emp.APELLIDO = "Apellido" + std::to_string(i % 997);
    emp.NOMBRE = "Nombre";
    emp.TIPO_NOM = "BN";
    emp.CLASE_NOM = "BN";
    emp.ESTADO = "";
    emp.F_ANTIGUEDAD = DateFromParts(1, 1, 2020);
    emp.CCOSTO = "CC01";
    Add(conn, emp);
    hsl.Clear();
    hsl.EMPLEADO = code;
    hsl.F_SALARIO = DateFromParts(1, 1, 2020);
    hsl.TPSALARIO = "F";
    hsl.SALARIO = 2'400'000;
    hsl.OTRAMND = 0;
    hsl.CNSHSL = 0;
    Add(conn, hsl);
    if (i % 10 == 0) {
      vac.Clear();
      vac.EMPLEADO = code;
      vac.ANO = 2026;
      vac.CNS = 1;
      vac.ESTADO = "2";
      vac.F_SAL_R = DateFromParts(11, 21, 2026);
      vac.F_REG_R = DateFromParts(12, 10, 2026);
      Add(conn, vac);
    }
    if (i % 20 == 0) {
      ine.Clear();
      ine.EMPLEADO = code;
      ine.F_INI = DateFromParts(3, 1, 2026);
      ine.F_FIN = DateFromParts(3, 10, 2026);
      ine.CNSINE = 0;
      Add(conn, ine);
    }
  }
  if (!conn.Commit()) Fail("COMMIT: " + conn.error().message);
}

int64_t Count(Connection& conn, const std::string& sql) {
  auto stmt = conn.Prepare(sql);
  if (!stmt || stmt->Next() != Statement::Step::kRow) Fail(sql + ": " + conn.error().message);
  return static_cast<int64_t>(AsNumber(ValueToText(stmt->Column(0))));
}

void Measure(const BenchDatabase& db, const std::filesystem::path& folder, int employees) {
  auto conn = db.Connect();
  Prepare(*conn, employees);
  const int rows = employees * kConcepts;
  BatchKeys floor_batch{"BN", "BN", "2026", "11", "01", "08"};
  double floor = InsertFloor(*conn, rows, [&](model::NVN& nvn, int i) {
    nvn.Clear();
    StampBatchKeys(floor_batch, nvn);
    nvn.NUMERO = i;
    nvn.EMPLEADO = "B" + std::to_string(100000 + (i - 1) / kConcepts);
    nvn.CONCEPTO = "900" + std::to_string(1 + (i - 1) % kConcepts);
    nvn.VALOR = 100000;
    nvn.HORAS = 120;
    nvn.F_P_LIQ = DateFromParts(11, 30, 2026);
    nvn.F_NOVEDAD = DateFromParts(11, 15, 2026);
    nvn.CCOSTO = "CC01";
    nvn.OPERACION = " ";
  });
  Run(*conn, "DELETE FROM NVN WHERE ENVIO = '08'");

  model::ZUS zus;
  ErrorStatus status;
  FileManager users(*conn, zus, status);
  zus.Clear();
  zus.USUARIO = "DEMO";
  if (users.TryFetch(zus.ZUSLLAVE) != kLevelBenign) Fail("the demo clerk is missing");
  std::string record = std::string("14.0") + "BN  BN  2026" + "11" + "01" + "07";
  record.resize(66, ' ');
  std::filesystem::path work = folder / ("work-" + db.engine());
  std::filesystem::create_directories(work);
  auto start = Clock::now();
  RunUnattendedCall(db.location(), work, zus, record);
  double seconds = Ms(Clock::now() - start) / 1000;
  int64_t written = Count(*conn, "SELECT COUNT(*) FROM NVN WHERE TIPO_NOM = 'BN' AND ENVIO = '07'");
  int64_t control = Count(*conn, "SELECT COUNT(*) FROM TEV WHERE TIPO_NOM = 'BN' AND ENVIO = '07'");
  if (written == 0 || control != 1) Fail("the run wrote " + std::to_string(written) + " novelties");
  double rate = written / seconds;
  double share = rate / floor;
  std::printf("%-10s %6d employees x %d concepts: %lld novelties in %.2f s\n", db.engine().c_str(), employees,
              kConcepts, static_cast<long long>(written), seconds);
  std::printf("%-10s floor %8.0f rows/s  advances %8.0f rows/s  %5.1f %%  %s\n", db.engine().c_str(), floor,
              rate, share * 100, share >= kShareTarget ? "PASS" : "MISS");
  std::printf(
      "%-10s statements per employee: %.2f (salary; vacations and incapacities where there are "
      "some); payroll row and per-concept variables read once per run\n",
      db.engine().c_str(), kStatementsPerEmployee);
}

}  // namespace
}  // namespace koru

int main(int argc, char** argv) {
  int employees = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
  return koru::MeasureOnEachEngine("advances_bench",
                                   [&](koru::BenchDatabase& db, const std::filesystem::path& work) {
                                     koru::Measure(db, work, employees);
                                   });
}

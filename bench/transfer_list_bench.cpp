// Employee list of transfers benchmark: the demo company grown to 10,000
// more employees of the open payroll and 20,000 transfers (two a new
// employee, one of them inside the open period), built once in a temporary
// folder. Measures, as the median of repeated runs, the time from opening
// Koru:SlcEMPDTRV with an empty list to its window waiting for the clerk
// with the list built, and prints PASS/MISS against 2 s.
//   transfer_list_bench [employees] [runs]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "frame/module.h"
#include "host/lib/demo_data.h"
#include "host/lib/load_module.h"
#include "host/lib/schema_setup.h"
#include "platform/runtime/scripted_screen.h"
#include "transfers/slc_emp_dtrv.h"

namespace koru {
namespace {

constexpr double kTargetMs = 2000;

void Run(Connection& conn, const std::string& sql) {
  if (!conn.Execute(sql)) Fail(sql + ": " + conn.error().message);
}

// New employees copied from the demo's 1001 under codes from 100000, and
// two transfers each: an earlier one, and one whose previous value held
// during the open period (16 to 31 December 2026).
void Populate(Connection& conn, size_t employees) {
  std::string error;
  if (!CreateSchema(conn, &error) || !LoadDemoData(conn, &error)) Fail(error);
  if (!conn.Begin()) Fail("begin: " + conn.error().message);
  auto employee = conn.Prepare(
      "INSERT INTO EMP (EMPLEADO, APELLIDO, NOMBRE, DOCTO_IDENT, TIPO_NOM, CLASE_NOM, ESTADO, CCOSTO) VALUES "
      "(" +
      conn.Placeholder(1) + ", 'Apellido', 'Nombre', " + conn.Placeholder(1) + ", '01', '01', '', '1100')");
  auto transfer = conn.Prepare(
      "INSERT INTO DTRV (CNSDTRV, ENTIDAD, CODIGOENTIDAD, INDICE, DATOINDICEA, FCAMBIO, FVIGENCIA, "
      "DATOINDICE, "
      "COD_MOTIVO, USUARIO) VALUES (" +
      conn.Placeholder(1) + ", 'EMP', " + conn.Placeholder(2) + ", 'Ccosto', '1000', " + conn.Placeholder(3) +
      ", " + conn.Placeholder(4) + ", '1100', '01', 'BENCH')");
  if (!employee || !transfer) Fail("prepare: " + conn.error().message);
  const std::pair<const char*, const char*> spans[] = {{"2025-01-01", "2025-06-01"},
                                                       {"2026-12-01", "2026-12-20"}};
  for (size_t i = 0; i < employees; ++i) {
    const std::string code = std::to_string(100000 + i);
    employee->Reset();
    employee->Bind(1, Value{code});
    if (employee->Next() == Statement::Step::kError) Fail("employee: " + employee->error().message);
    for (size_t k = 0; k < 2; ++k) {
      transfer->Reset();
      transfer->Bind(1, Value{code + "-" + std::to_string(k)});
      transfer->Bind(2, Value{code});
      transfer->Bind(3, Value{std::string(spans[k].first)});
      transfer->Bind(4, Value{std::string(spans[k].second)});
      if (transfer->Next() == Statement::Step::kError) Fail("transfer: " + transfer->error().message);
    }
  }
  if (!conn.Commit()) Fail("commit: " + conn.error().message);
}

}  // namespace
}  // namespace koru

int main(int argc, char** argv) {
  using namespace koru;
  const size_t employees = argc > 1 ? std::stoul(argv[1]) : 10000;
  const int runs = argc > 2 ? std::stoi(argv[2]) : 7;
  auto folder = std::filesystem::temp_directory_path() / ("koru_trlbench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "work");
  int missed = 0;
  {
    auto db = BenchDatabase::Sqlite(folder, "transfers.db");
    Populate(*db->Connect(), employees);
    auto screen = std::make_unique<ScriptedScreen>([](const std::string& line) {
      std::fprintf(stderr, "transfer_list_bench: screen: %s\n", line.c_str());
    });
    ScriptedScreen* shown = screen.get();
    auto module = LoadModule(std::move(screen), db->location(), folder / "work");
    shown->Attach(module->session());
    module->ZEB.USUARIO = "DEMO";
    module->ZEB.GRUPO = "NOMI";
    module->ZEB.APLICACION = "NOMINA";
    module->GLO.USUARIO = "DEMO";
    module->GLO.COMPANIA = "01";
    module->GLO.CIAUSR = "01";
    module->GLO.TIPO_NOM = "01";
    module->GLO.CLASE_NOM = "01";
    module->GLO.ANO = "2026";
    module->GLO.MES = "12";
    module->GLO.PRD = "02";
    module->KORU.FILTRO_DTRV = "DTRV.INDICE = 'Ccosto'";
    std::vector<double> times;
    size_t listed = 0;
    for (int i = 0; i < runs; ++i) {
      module->QLOC.Free();
      auto start = std::chrono::steady_clock::now();
      module->procedures().Start(module->session(), std::string(kSlcEmpDtrvProcedure));
      shown->Settle();
      times.push_back(Ms(std::chrono::steady_clock::now() - start));
      if (!shown->FindWindow(kSlcEmpDtrvTitle)) Fail("the list did not open");
      listed = module->QLOC.Records();
      shown->Press("?Close");
      shown->Settle();
    }
    const double median = Median(times);
    std::printf("SQLite: %zu employees listed, %zu new employees with two transfers each\n", listed,
                employees);
    std::printf("  Koru:SlcEMPDTRV built and shown: median %.1f ms  target <2000 ms  %s\n", median,
                median < kTargetMs ? "PASS" : "MISS");
    missed += median < kTargetMs ? 0 : 1;
    module.reset();
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::printf("\n%s\n", missed == 0 ? "every target met" : "1 target missed");
  return 0;
}

// Confirmation-list benchmark: the demo company grown by 50,000 employees of
// the administrative payroll; measures, as the median of repeated runs, the
// time from opening Koru:WinSlcEMPf with the criteria run's statement on the
// scripted screen to its window waiting for the clerk with every employee
// listed, and prints PASS/MISS against the target of 2 s. The exit status is
// 1 only when a step could not be measured.
//   confirmation_list_bench [employees] [runs]
// KORU_BENCH_PG=postgresql://... measures PostgreSQL too, in a schema of its
// own that is dropped at the end.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/demo_clerk.h"
#include "frame/module.h"
#include "generation/win_slc_emp_f.h"
#include "host/lib/demo_data.h"
#include "host/lib/load_module.h"
#include "host/lib/schema_setup.h"
#include "model/emp.h"
#include "platform/runtime/scripted_screen.h"
#include "platform/sql/connection.h"

namespace koru {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kOpenTargetMs = 2000;
// The statement as the criteria run composes it for the administrative payroll.
constexpr const char* kStatement =
    "SELECT * FROM EMP  WHERE  EMP.TIPO_NOM = '01' AND  EMP.CLASE_NOM = '01' AND  EMP.ESTADO = '' "
    "ORDER BY EMP.APELLIDO,EMP.EMPLEADO";

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

std::unique_ptr<Connection> ConnectTo(const std::string& location) {
  std::string error;
  auto conn = koru::Connect(location, &error);
  if (!conn) Fail("cannot connect to " + location + ": " + error);
  return conn;
}

// The demo company, then `employees` copies of its first employee under new
// codes and surnames, in one transaction through one prepared statement.
void Populate(const std::string& location, size_t employees) {
  auto conn = ConnectTo(location);
  std::string error;
  if (!CreateSchema(*conn, &error) || !LoadDemoData(*conn, &error)) Fail(error);
  const bool sqlite = conn->engine() == Engine::kSqlite;
  model::EMP emp;
  std::string columns, copied;
  for (const Field* f : emp.fields()) {
    const std::string& name = f->name();
    columns += (columns.empty() ? "" : ", ") + name;
    std::string source = name;
    if (name == "EMPLEADO" || name == "CODIGO_B") source = conn->Placeholder(1);
    if (name == "APELLIDO") source = conn->Placeholder(2);
    if (!sqlite && source != name) source = "CAST(" + source + " AS VARCHAR)";
    copied += (copied.empty() ? "" : ", ") + source;
  }
  if (!conn->Begin()) Fail("begin: " + conn->error().message);
  auto stmt = conn->Prepare("INSERT INTO EMP (" + columns + ") SELECT " + copied +
                            " FROM EMP WHERE EMPLEADO = '1001'");
  if (!stmt) Fail("prepare employee copy: " + conn->error().message);
  for (size_t i = 0; i < employees; ++i) {
    std::string code = std::to_string(20001 + i);  // five digits, as CODIGO_B holds
    stmt->Bind(1, Value{code});
    stmt->Bind(2, Value{"Apellido " + std::to_string((i * 7919) % employees)});
    if (stmt->Next() == Statement::Step::kError) Fail("employee copy: " + stmt->error().message);
    stmt->Reset();
  }
  if (!conn->Commit()) Fail("commit: " + conn->error().message);
}

// Opens the list `runs` times and answers the median time to the listed
// window, in milliseconds; `listed` gets the rows of the last opening.
double MeasureOpening(const std::string& location, const std::filesystem::path& work, int runs,
                      size_t* listed) {
  std::unique_ptr<DemoClerk> clerk = LoadDemoClerk(location, work, "confirmation_list_bench", 60000);
  std::unique_ptr<Module>& module = clerk->module;
  ScriptedScreen* scripted = clerk->screen;
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    auto start = Clock::now();
    module->procedures().Start(module->session(), kWinSlcEmpFProcedure, {kStatement});
    if (!scripted->Settle()) Fail("the list did not come back to wait");
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    Control* list = scripted->Find(kWinSlcEmpFList);
    if (!list) Fail("the list did not open");
    *listed = list->RowCount();
    if (scripted->Press(kWinSlcEmpFCancel) != "") Fail("the list did not close");
  }
  if (clerk->failures) Fail("the screen reported failures");
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void Report(const char* engine, double median, size_t listed, size_t expected) {
  std::printf("%-10s  opened with %zu employees listed: %8.1f ms  (target < %.0f ms)  %s\n", engine, listed,
              median, kOpenTargetMs, median < kOpenTargetMs && listed >= expected ? "PASS" : "MISS");
}

}  // namespace
}  // namespace koru

int main(int argc, char** argv) {
  using namespace koru;
  size_t employees = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50000;
  int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  auto folder = std::filesystem::temp_directory_path() / ("koru_clbench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  int status = 0;
  try {
    std::string sqlite = (folder / "list.db").string();
    Populate(sqlite, employees);
    size_t listed = 0;
    double median = MeasureOpening(sqlite, folder, runs, &listed);
    Report("SQLite", median, listed, employees);
    if (const char* server = std::getenv("KORU_BENCH_PG")) {
      std::string schema = "koru_clbench_" + std::to_string(::getpid());
      auto admin = ConnectTo(server);
      if (!admin->Execute("DROP SCHEMA IF EXISTS " + schema + " CASCADE") ||
          !admin->Execute("CREATE SCHEMA " + schema))
        Fail("cannot create the schema: " + admin->error().message);
      std::string base(server);
      std::string location =
          base + (base.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema;
      try {
        Populate(location, employees);
        median = MeasureOpening(location, folder, runs, &listed);
        Report("PostgreSQL", median, listed, employees);
      } catch (...) {
        admin->Execute("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
        throw;
      }
      admin->Execute("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "confirmation_list_bench: %s\n", e.what());
    status = 1;
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return status;
}

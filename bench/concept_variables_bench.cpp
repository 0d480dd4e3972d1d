// The per-concept variables of an advance run: every employee reads the
// variables of every advance concept. Measures VARCPTGEN called row by row
// (one fetch per read) against the reader that loads the run's concepts in
// one statement and answers from memory, on SQLite and, with
// KORU_BENCH_PG=postgresql://..., on PostgreSQL in a schema of its own.
//
// concept_variables_bench [employees] [concepts] [variables per concept]
// (default 2 000, 50 and 25: 2.5 million reads, as 50 000 employees reading
// one variable of each of 50 concepts). Exits 1 only when a step fails; a
// reader not at least 20 times faster is printed as MISS.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/lib/schema_setup.h"
#include "platform/dufe/concept_variables.h"
#include "platform/dufe/leervsv.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr double kTargetRatio = 20;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "concept_variables_bench: %s\n", what.c_str());
  std::exit(1);
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::unique_ptr<Connection> Open(const std::string& location) {
  std::string error;
  auto conn = Connect(location, &error);
  if (!conn) Fail(error);
  return conn;
}

std::string Concept(int i) {
  char code[16];
  std::snprintf(code, sizeof code, "%04d", 100 + i);
  return code;
}
std::string Variable(int i) { return "NVN:Var" + std::to_string(i); }

// The variables: every concept sets every second variable, so half of the
// reads find a value and half answer the default.
void Fill(Connection& conn, int concepts, int variables) {
  std::string error;
  if (!CreateSchema(conn, &error)) Fail(error);
  if (!conn.Begin()) Fail(conn.error().message);
  auto insert = conn.Prepare("INSERT INTO CVR (CONCEPTO, VARIABLE_, DATO) VALUES (" + conn.Placeholder(1) +
                             ", " + conn.Placeholder(2) + ", " + conn.Placeholder(3) + ")");
  if (!insert) Fail(conn.error().message);
  for (int c = 0; c < concepts; ++c)
    for (int v = 0; v < variables; v += 2) {
      insert->Reset();
      insert->Bind(1, Value{Concept(c)});
      insert->Bind(2, Value{Variable(v)});
      insert->Bind(3, Value{std::string(v % 4 == 0 ? "S" : "12.5")});
      if (insert->Next() == Statement::Step::kError) Fail(insert->error().message);
    }
  if (!conn.Commit()) Fail(conn.error().message);
}

void Measure(const std::string& engine, Connection& conn, int employees, int concepts, int variables) {
  Fill(conn, concepts, variables);
  std::vector<std::string> codes;
  for (int c = 0; c < concepts; ++c) codes.push_back(Concept(c));
  const long long reads = static_cast<long long>(employees) * concepts * variables;
  ErrorStatus status;

  // Row by row: a sample of the employees, scaled to all of them, so that a
  // slow engine does not hold the run for minutes.
  const int sampled = std::max(1, std::min(employees, 200));
  size_t found_row_by_row = 0;
  auto start = std::chrono::steady_clock::now();
  for (int e = 0; e < sampled; ++e)
    for (int c = 0; c < concepts; ++c)
      for (int v = 0; v < variables; ++v)
        found_row_by_row += VARCPTGEN(conn, codes[c], "No", Variable(v), status) != "No";
  const double row_by_row = Seconds(start) * employees / sampled;

  size_t found_reader = 0;
  start = std::chrono::steady_clock::now();
  ConceptVariables reader;
  if (!reader.Load(conn, codes, status)) Fail(status.file_message());
  for (int e = 0; e < employees; ++e)
    for (int c = 0; c < concepts; ++c)
      for (int v = 0; v < variables; ++v) found_reader += reader.Get(codes[c], "No", Variable(v)) != "No";
  const double with_reader = Seconds(start);
  if (found_reader != found_row_by_row / sampled * employees) Fail("the reader and VARCPTGEN disagree");

  const double ratio = with_reader > 0 ? row_by_row / with_reader : 0;
  std::printf(
      "%-10s %lld reads  VARCPTGEN row by row %8.2f s (%6.1f µs/read, from %d employees)  reader %6.3f s"
      " (%5.2f µs/read)  ratio %6.0f×  %s\n",
      engine.c_str(), reads, row_by_row, row_by_row * 1e6 / reads, sampled, with_reader,
      with_reader * 1e6 / reads, ratio, ratio >= kTargetRatio ? "ok" : "MISS");
}

}  // namespace
}  // namespace koru

int main(int argc, char** argv) {
  using namespace koru;
  const int employees = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int concepts = argc > 2 ? std::atoi(argv[2]) : 50;
  const int variables = argc > 3 ? std::atoi(argv[3]) : 25;
  if (employees <= 0 || concepts <= 0 || variables <= 0)
    Fail("employees, concepts and variables must be above 0");

  auto folder = std::filesystem::temp_directory_path() / ("koru_cvrbench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  {
    auto conn = Open((folder / "cvr.db").string());
    Measure("SQLite", *conn, employees, concepts, variables);
  }
  std::filesystem::remove_all(folder);

  if (const char* pg = std::getenv("KORU_BENCH_PG"); pg && *pg) {
    const std::string schema = "koru_cvrbench_" + std::to_string(::getpid());
    auto admin = Open(pg);
    if (!admin->Execute("DROP SCHEMA IF EXISTS " + schema + " CASCADE") ||
        !admin->Execute("CREATE SCHEMA " + schema))
      Fail(admin->error().message);
    std::string server(pg);
    {
      auto conn = Open(server + (server.find('?') == std::string::npos ? "?" : "&") +
                       "options=-csearch_path%3D" + schema);
      Measure("PostgreSQL", *conn, employees, concepts, variables);
    }
    admin->Execute("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
  }
  return 0;
}

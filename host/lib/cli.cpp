#include "host/lib/cli.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <string>

#include "host/lib/demo_data.h"
#include "host/lib/schema_setup.h"
#include "model/catalog.h"
#include "platform/sql/connection.h"

namespace koru {
namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

std::string DefaultLocation() {
  const char* env = std::getenv("KORU_DB");
  return env && *env ? env : "koru.db";
}

// The location as it may be shown: a PostgreSQL password is never printed.
std::string Shown(const std::string& location) {
  size_t scheme = location.find("://");
  size_t at = location.find('@');
  if (scheme == std::string::npos || at == std::string::npos) return location;
  size_t colon = location.find(':', scheme + 3);
  if (colon == std::string::npos || colon > at) return location;
  return location.substr(0, colon + 1) + "***" + location.substr(at);
}

int InitDatabase(const std::string& location, bool demo, std::ostream& out, std::ostream& err) {
  std::string error;
  auto conn = Connect(location, &error);
  if (!conn) {
    err << "koru: " << error << "\n";
    return kExitUsage;
  }
  if (!CreateSchema(*conn, &error)) {
    err << "koru: " << error << "\n";
    return kExitFailed;
  }
  out << "Schema ready in " << Shown(location) << "\n";
  if (demo) {
    if (!LoadDemoData(*conn, &error)) {
      err << "koru: " << error << "\n";
      return kExitFailed;
    }
    out << "Demo company loaded\n";
  }
  return 0;
}

int PrintSummary(const std::string& location, std::ostream& out, std::ostream& err) {
  std::string error;
  auto conn = Connect(location, &error);
  if (!conn) {
    err << "koru: " << error << "\n";
    return kExitUsage;
  }
  out << "KORU database " << Shown(location) << " ("
      << (conn->engine() == Engine::kPostgres ? "PostgreSQL" : "SQLite") << ")\n";
  int tables = 0, missing = 0;
  for (const auto& record : model::NewTableRecords()) {
    auto stmt = conn->Prepare("SELECT COUNT(*) FROM " + record->table());
    if (!stmt || stmt->Next() != Statement::Step::kRow) {
      ++missing;
      continue;
    }
    ++tables;
    auto rows = static_cast<long long>(ValueToNumber(stmt->Column(0)));
    if (rows > 0) out << "  " << record->table() << ": " << rows << " rows\n";
  }
  out << tables << " tables";
  if (missing) out << ", " << missing << " missing (run: koru db init --db " << Shown(location) << ")";
  out << "\n";
  return missing ? kExitFailed : 0;
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{"KORU, the payroll-novelties module"};
  app.require_subcommand(1);
  std::string location = DefaultLocation();
  bool demo = false;

  CLI::App* db = app.add_subcommand("db", "Database administration");
  db->require_subcommand(1);
  CLI::App* init = db->add_subcommand("init", "Create the schema, leaving an existing one intact");
  init->add_option("--db", location, "SQLite file path or postgresql:// URL");
  init->add_flag("--demo", demo, "Also load the demo company");

  CLI::App* summary = app.add_subcommand("summary", "Print what the database holds");
  summary->add_option("--db", location, "SQLite file path or postgresql:// URL");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) {
      out << app.help();
      return 0;
    }
    err << "koru: " << e.what() << "\n";
    return kExitUsage;
  }
  if (init->parsed()) return InitDatabase(location, demo, out, err);
  if (summary->parsed()) return PrintSummary(location, out, err);
  return kExitUsage;
}

}  // namespace koru

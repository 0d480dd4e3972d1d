#include "host/lib/cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "frame/module.h"
#include "frame/process_log.h"
#include "frame/vepa_mno220.h"
#include "host/lib/demo_data.h"
#include "host/lib/schema_setup.h"
#include "model/catalog.h"
#include "model/zus.h"
#include "platform/data/file_manager.h"
#include "platform/runtime/strings.h"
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

// The application under which the suite keeps the module's rights.
constexpr std::string_view kApplication = "NOMINA";

// One unattended call of the hub, as the suite's web server makes it: a fresh
// module with no screen, signed in as `user`, running the hub with the
// action record on a thread of its own. Prints the process-log lines the
// call added.
int RunUnattended(const std::string& location, const std::string& user, const std::string& work,
                  const std::string& record, std::ostream& out, std::ostream& err) {
  std::string error;
  auto conn = Connect(location, &error);
  if (!conn) {
    err << "koru: " << error << "\n";
    return kExitUsage;
  }
  model::ZUS zus;
  ErrorStatus status;
  FileManager users(*conn, zus, status);
  if (users.Open() != kLevelBenign) {
    err << "koru: cannot read the users (ZUS): " << status.file_message() << "\n";
    return kExitUsage;
  }
  zus.Clear();
  zus.USUARIO = user;
  if (users.TryFetch(zus.ZUSLLAVE) != kLevelBenign) {
    err << "koru: unknown user " << user << "\n";
    return kExitFailed;
  }
  users.Close();
  conn.reset();

  std::filesystem::path folder = work.empty() ? std::filesystem::current_path() : std::filesystem::path(work);
  Module module(nullptr, location, folder);
  module.ZEB.USUARIO = Clip(zus.USUARIO.value());
  module.ZEB.GRUPO = Clip(zus.GRUPO.value());
  module.ZEB.APLICACION = kApplication;
  module.ZEB.COMPANIA = Clip(zus.COMPANIA.value());
  module.GLO.USUARIO = Clip(zus.USUARIO.value());
  module.GLO.COMPANIA = Clip(zus.COMPANIA.value());
  module.GLO.CIAUSR = Clip(zus.COMPANIA.value());
  module.ZEB.PROCESO_WEB = kWebServerProcess;
  module.Init(nullptr, nullptr);

  const size_t before = ReadProcessLog(module.process_log()).size();
  Session& session = module.session();
  int thread = module.procedures().Start(session, kHubProcedure, {Latin1ToUtf8(record)});
  for (;;) {
    session.WaitIdle(200);
    std::vector<int> live;
    {
      auto lock = session.Lock();
      live = session.LiveThreads();
    }
    if (std::find(live.begin(), live.end(), thread) == live.end()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::vector<std::string> lines = ReadProcessLog(module.process_log());
  for (size_t i = before; i < lines.size(); ++i) out << lines[i] << "\n";
  module.Kill();
  return 0;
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

  std::string user, work, record;
  CLI::App* unattended =
      app.add_subcommand("unattended", "Run the novelty hub with an action record, unattended");
  unattended->add_option("--db", location, "SQLite file path or postgresql:// URL");
  unattended->add_option("--user", user, "The suite user the call runs as")->required();
  unattended->add_option("--work", work, "The module's work folder (process log); default the current one");
  unattended->add_option("record", record, "The 66-character action record, single-byte Latin-1")->required();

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
  if (unattended->parsed()) return RunUnattended(location, user, work, record, out, err);
  return kExitUsage;
}

}  // namespace koru

/*
 * Turns the command line into one of five actions and an exit code: creating the database, summing
 * up its tables, running one unattended call, issuing an API token or serving browsers.
 * RunCommandLine binds the options to local variables, parses, and hands the values to the
 * function of the chosen subcommand. Those functions write results to `out` and errors starting
 * with "koru:" to `err`. All but database creation go through ConnectExisting, so a mistyped
 * SQLite path is reported instead of becoming a new file.
 */
#include "host/lib/cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "frame/module.h"
#include "host/lib/demo_data.h"
#include "host/lib/http_server.h"
#include "host/lib/schema_setup.h"
#include "host/lib/sign_in.h"
#include "model/catalog.h"
#include "model/zus.h"
#include "platform/data/file_manager.h"
#include "platform/runtime/strings.h"
#include "platform/sql/connection.h"

namespace koru {
namespace {

// The command got as far as its work, which failed or found something missing.
constexpr int kExitFailed = 1;
// The arguments were wrong, the database could not be reached or the server did not start.
constexpr int kExitUsage = 2;
// The action record of an unattended call, in single-byte characters.
constexpr size_t kRecordSize = 66;

// KORU_DB set to an empty string counts as unset. The result is only the starting value of --db,
// which overrides it.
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

// A connection to a database that exists: a SQLite file is never created
// here (only `koru db init` creates one). On failure one line goes to `err`.
std::unique_ptr<Connection> ConnectExisting(const std::string& location, std::ostream& err) {
  if (!IsPostgresLocation(location)) {
    std::string_view file(location);
    if (file.starts_with("sqlite:")) file.remove_prefix(7);
    std::error_code ec;
    // An empty name or another URL scheme skips this test and is left to Connect, which reports
    // through `error`. The error_code overload keeps a failed file lookup from throwing; it then
    // counts as no file.
    if (!file.empty() && file.find("://") == std::string_view::npos &&
        !std::filesystem::is_regular_file(std::filesystem::path(file), ec)) {
      err << "koru: no database at " << file << " (create it with: koru db init --db " << file << ")\n";
      return nullptr;
    }
  }
  std::string error;
  auto conn = Connect(location, &error);
  if (!conn) err << "koru: " << error << "\n";
  return conn;
}

// The demo users' password: KORU_DEMO_PASSWORD when set, otherwise a random
// one printed once. Users that have a password keep it unless the setting
// names one.
bool SetDemoPasswords(Connection& conn, std::ostream& out, std::ostream& err) {
  static constexpr std::string_view kDemoUsers[] = {"DEMO", "CONSULTA", "VISITA"};
  const char* given = std::getenv("KORU_DEMO_PASSWORD");
  std::string password = given && *given ? given : "";
  if (password.empty()) {
    bool unset = false;
    for (std::string_view user : kDemoUsers) {
      model::ZUS zus;
      // Only a user that is found with a blank password calls for a new one; a user that is not
      // found does not.
      if (FindUser(conn, user, &zus, nullptr) == UserLookup::kFound && Clip(zus.CLAVE.value()).empty())
        unset = true;
    }
    if (!unset) return true;
    password = RandomHex(8);
  }
  std::string error;
  for (std::string_view user : kDemoUsers) {
    if (!SetPassword(conn, user, password, &error)) {
      err << "koru: " << error << "\n";
      return false;
    }
  }
  // Printed only when the password was generated here, since nobody could know it otherwise; a
  // given one is not repeated.
  if (!given || !*given) out << "Demo password for DEMO, CONSULTA, VISITA: " << password << "\n";
  return true;
}

// Uses Connect directly, because this is the one command allowed to create the SQLite file. The
// order matters: the demo data needs the tables, and the passwords need the demo users. A failure
// stops the later steps, but what was already reported as ready or loaded stays on `out`.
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
    if (!SetDemoPasswords(*conn, out, err)) return kExitFailed;
  }
  return 0;
}

int PrintSummary(const std::string& location, std::ostream& out, std::ostream& err) {
  auto conn = ConnectExisting(location, err);
  if (!conn) return kExitUsage;
  out << "KORU database " << Shown(location) << " ("
      << (conn->engine() == Engine::kPostgres ? "PostgreSQL" : "SQLite") << ")\n";
  int tables = 0, missing = 0;
  for (const auto& record : model::NewTableRecords()) {
    auto stmt = conn->Prepare("SELECT COUNT(*) FROM " + record->table());
    // The count doubles as the test that the table exists: a query that cannot be prepared or
    // gives no row marks it missing, and the loop goes on so the total covers every table record.
    // With three records, one missing and one empty, the output has one row line, then "2 tables,
    // 1 missing", and the exit code is 1.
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

// One unattended call of the hub, as the suite's web server makes it: a fresh
// module with no screen, signed in as `user`, running the hub with the
// action record on a thread of its own. Prints the process-log lines the
// call added; exit 1 when the hub could not carry the call out or the user
// has no right to it.
int RunUnattended(const std::string& location, const std::string& user, const std::string& work,
                  const std::string& record, std::ostream& out, std::ostream& err) {
  // Counts bytes, which equal characters only in a single-byte encoding; a UTF-8 accent would
  // count twice. A shorter record passes unchanged.
  if (record.size() > kRecordSize) {
    err << "koru: the action record has at most " << kRecordSize << " characters, not " << record.size()
        << "\n";
    return kExitUsage;
  }
  auto conn = ConnectExisting(location, err);
  if (!conn) return kExitUsage;
  std::string error;
  model::ZUS zus;
  // An unreachable database is told apart from an unknown user by the exit code, 2 against 1, so a
  // calling script can tell which of them happened.
  switch (FindUser(*conn, user, &zus, &error)) {
    case UserLookup::kUnreachable:
      err << "koru: " << error << "\n";
      return kExitUsage;
    case UserLookup::kUnknown:
      err << "koru: unknown user " << user << "\n";
      return kExitFailed;
    case UserLookup::kFound:
      break;
  }
  if (zus.ACTIVO.value() == 0) {
    err << "koru: user " << user << " is not active\n";
    return kExitFailed;
  }
  // This connection only served to look up the user. The call below gets the location, not the
  // connection, so this one is closed rather than held open while the call runs.
  conn.reset();

  std::filesystem::path folder = work.empty() ? std::filesystem::current_path() : std::filesystem::path(work);
  UnattendedAnswer answer = RunUnattendedCall(location, folder, zus, record);
  // The log lines are printed before the outcome is judged, so they appear for a refused or failed
  // call too.
  for (const std::string& line : answer.lines) out << line << "\n";
  switch (answer.outcome) {
    case UnattendedOutcome::kCarriedOut:
      return 0;
    case UnattendedOutcome::kNoRight:
      err << "koru: user " << user << " has no right to the novelty hub\n";
      return kExitFailed;
    // Both outcomes leave the switch and share the general error below it.
    case UnattendedOutcome::kNotRun:
    case UnattendedOutcome::kFailed:
      break;
  }
  err << "koru: the call could not be carried out\n";
  return kExitFailed;
}

// A new API token of `user`; only its hash is kept.
int IssueToken(const std::string& location, const std::string& user, std::ostream& out, std::ostream& err) {
  auto conn = ConnectExisting(location, err);
  if (!conn) return kExitUsage;
  std::string error;
  std::string token = IssueApiToken(*conn, user, &error);
  // An empty token is the sign of failure, with the reason in `error`.
  if (token.empty()) {
    err << "koru: " << error << "\n";
    return kExitFailed;
  }
  out << "API token for " << user << ": " << token << "\n";
  return 0;
}

// Serves the browser host until SIGINT or SIGTERM.
int Serve(ServerOptions options, std::ostream& out, std::ostream& err) {
  auto conn = ConnectExisting(options.database, err);
  if (!conn) return kExitUsage;
  std::string error;
  // The connection was opened only to prove that the database is there before a port is taken; the
  // server receives just the location, inside the options.
  conn.reset();
  // Copied first, because the options are moved into the server on the next line and the message
  // below still needs the address.
  const std::string listen = options.listen;
  HttpServer server(std::move(options));
  if (!server.Start(&error)) {
    err << "koru: " << error << "\n";
    return kExitUsage;
  }
  // The host is what stands before the last colon, so "[::1]:8080" gives "[::1]"; the port is the
  // one the started server reports. std::endl flushes, so a process waiting for this line sees it
  // before the call below blocks.
  out << "KORU serving on " << listen.substr(0, listen.rfind(':')) << ":" << server.port() << std::endl;
  server.RunUntilSignalled();
  return 0;
}

// An unset variable gives "", because building a std::string from the null that getenv returns is
// not allowed.
std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

// Each option writes into a local variable that already holds its default, so these variables must
// be declared before the parse and live through it. `location`, `user` and `work` are each bound
// by several subcommands; that works because exactly one subcommand is required per run. The
// streams are parameters, so a caller can collect the output instead of printing it.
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
  // Not marked as required, because a record beginning with "-" ends up among the extras and the
  // parser would reject the call; the check for a missing record comes after the parse.
  unattended->add_option("record", record, "The 66-character action record, single-byte Latin-1");
  // A record may begin with "-": what is not an option of the call is taken
  // as the record.
  unattended->allow_extras();

  CLI::App* token = app.add_subcommand("token", "Issue an API token for /api/unattended, printed once");
  token->add_option("--db", location, "SQLite file path or postgresql:// URL");
  token->add_option("--user", user, "The suite user the token signs in as")->required();

  ServerOptions serve_options;
  std::string web = Setting("KORU_WEB");
  int idle_minutes = 30;
  // The setting does not pass through the PositiveNumber check of --idle-minutes. Text that is no
  // number gives 0 here, which is raised to 1 minute before serving.
  if (std::string idle = Setting("KORU_IDLE_MINUTES"); !idle.empty()) idle_minutes = std::atoi(idle.c_str());
  CLI::App* serve = app.add_subcommand("serve", "Serve the browser host (HTTP and WebSocket on one port)");
  serve->add_option("--db", location, "SQLite file path or postgresql:// URL");
  serve->add_option("--listen", serve_options.listen, "host:port to listen on; default 127.0.0.1:8080");
  serve->add_option("--work", work, "The folder of the clerks' work folders; default the current one");
  serve->add_option("--web", web, "The folder of the page and its files; default ./web (setting KORU_WEB)");
  std::string photos;
  std::string policies;
  std::string pictures;
  serve->add_option("--pictures", pictures,
                    "The folder of the report pictures (logos) clerks may name; default <work>/_pictures");
  serve->add_option("--policies", policies,
                    "The folder of the criteria policy libraries (CODE.so); default none");
  serve->add_option("--photos", photos,
                    "The folder of the employees' photos shown in image controls; default none");
  serve->add_flag("--agreements", serve_options.agreements,
                  "The payroll works with agreements (GLO:IND_CONVENIO 1)");
  serve->add_option("--idle-minutes", idle_minutes, "Minutes of inactivity that end a clerk's session")
      ->check(CLI::PositiveNumber);
  serve
      ->add_option("--max-connections", serve_options.max_connections,
                   "Open connections past which a new one is answered 503; default 256")
      ->check(CLI::PositiveNumber);
  std::string tls_cert, tls_key;
  serve->add_option("--tls-cert", tls_cert, "PEM certificate chain: serves HTTPS and WSS (with --tls-key)")
      ->check(CLI::ExistingFile);
  serve->add_option("--tls-key", tls_key, "PEM private key of --tls-cert")->check(CLI::ExistingFile);
  serve->add_flag("--behind-tls-proxy", serve_options.behind_tls_proxy,
                  "A TLS proxy in front forwards plain HTTP: the pages are https and the cookie Secure");
  serve->add_option("--public-host", serve_options.public_hosts,
                    "Another host[:port] clients reach the server by, such as the proxy's name; repeatable");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 also reports a request for help by throwing, with exit code 0; that is answered on
    // `out` as a success, and real mistakes go to `err`.
    if (e.get_exit_code() == 0) {
      out << app.help();
      return 0;
    }
    err << "koru: " << e.what() << "\n";
    return kExitUsage;
  }
  if (init->parsed()) return InitDatabase(location, demo, out, err);
  if (summary->parsed()) return PrintSummary(location, out, err);
  if (unattended->parsed()) {
    std::vector<std::string> extras = unattended->remaining();
    // "--" ends the options; what follows it is the record.
    if (auto end = std::find(extras.begin(), extras.end(), "--"); end != extras.end()) extras.erase(end);
    // A lone extra becomes the record only when the positional one is empty. With a record already
    // given, or with two extras, the first extra is reported as unexpected instead of being
    // silently ignored.
    if (record.empty() && extras.size() == 1) {
      record = extras.front();
      extras.clear();
    }
    if (!extras.empty()) {
      err << "koru: unexpected argument " << extras.front() << "\n";
      return kExitUsage;
    }
    if (record.empty()) {
      err << "koru: the action record is required\n";
      return kExitUsage;
    }
    return RunUnattended(location, user, work, record, out, err);
  }
  if (token->parsed()) return IssueToken(location, user, out, err);
  if (serve->parsed()) {
    serve_options.database = location;
    serve_options.work = work.empty() ? std::filesystem::current_path() : std::filesystem::path(work);
    serve_options.web = web.empty() ? std::filesystem::current_path() / "web" : std::filesystem::path(web);
    serve_options.idle_timeout = std::chrono::minutes(std::max(1, idle_minutes));
    // Assigned only when given, so that without --photos the option keeps the default of
    // ServerOptions; the policies and pictures folders below follow the same rule.
    if (!photos.empty()) serve_options.photos = photos;
    // True when exactly one of the two is given. With neither, both stay empty and pass.
    if (tls_cert.empty() != tls_key.empty()) {
      err << "koru: --tls-cert and --tls-key go together\n";
      return kExitUsage;
    }
    serve_options.tls_cert = tls_cert;
    serve_options.tls_key = tls_key;
    if (!policies.empty()) serve_options.policies = policies;
    if (!pictures.empty()) serve_options.pictures = pictures;
    // The options can be moved away only now: the parser held references to their fields until the
    // parse was over.
    return Serve(std::move(serve_options), out, err);
  }
  // Reached only when no branch above matched. A new subcommand needs its own branch, or it would
  // parse correctly and still end here as a usage error without a message.
  return kExitUsage;
}

}  // namespace koru

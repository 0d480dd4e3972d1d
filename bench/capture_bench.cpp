// Capture benchmark: a database with the demo company grown to 10,000 more
// employees and 1,000,000 novelties (most of them in the demo's open period
// and batch), built once in a temporary folder. Measures, as the median of
// repeated runs:
//   - the raw indexed query for the first page of the novelty browse's
//     novelty list and of the fast entry's list (the statement each list
//     sends, prepared, bound and read by hand);
//   - the time from opening the novelty browse and the fast entry (on the
//     hub's thread, as the hub opens them) to their first page shown;
//   - the time of each list's own page read in the opened window (the list
//     sent back to its top, which reads its first page again);
//   - the time of one concept typed and accepted in the novelty form;
// and prints each figure, its ratio to the raw query and PASS/MISS against
// the targets: an opening shows its first page in under 50 ms and within 5
// times the raw query, a list reads its page within 3 times the raw query,
// a concept is accepted in under 5 ms. A missed target is printed, not an
// error: the exit status is 1 only when a step could not be measured.
//   capture_bench [novelties] [employees] [runs]
// KORU_BENCH_PG=postgresql://... measures PostgreSQL too, in a schema of its
// own that is dropped at the end. KORU_BENCH_KEEP=1 keeps the SQLite
// database for a look at its plans.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "capture/brw_nvn.h"
#include "capture/frm_nvn.h"
#include "capture/slc_emp_n.h"
#include "frame/module.h"
#include "host/lib/demo_data.h"
#include "host/lib/load_module.h"
#include "host/lib/schema_setup.h"
#include "model/cpr.h"
#include "model/emp.h"
#include "model/nvn.h"
#include "platform/data/column_codec.h"
#include "platform/data/file_manager.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/event.h"
#include "platform/runtime/scripted_screen.h"
#include "platform/runtime/strings.h"
#include "platform/siblings/lent_buffers.h"
#include "platform/sql/connection.h"
#include "transfers/brw_nvn_dtrv.h"
#include "transfers/brw_nvn_hon.h"

namespace koru {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFirstPageTargetMs = 50;
constexpr double kRawRatioTarget = 3;
constexpr double kOpeningRatioTarget = 5;
constexpr double kConceptTargetMs = 5;

// The demo's open context: the administrative fortnight, batch 01.
constexpr const char* kPayrollType = "01";
constexpr const char* kPayrollClass = "01";
constexpr const char* kYear = "2026";
constexpr const char* kMonth = "12";
constexpr const char* kPeriod = "02";
constexpr const char* kBatch = "01";

constexpr std::string_view kFastEntryTitle = "Grabación General de Novedades";

// Rows the lists show on their first page, as their controls are laid out.
constexpr size_t kEmployeePage = 10;
constexpr size_t kNoveltyPage = 8;
constexpr size_t kFastEntryPage = 10;
constexpr size_t kNoveltyBrowsePage = 18;
constexpr size_t kAgreementPage = 15;

// The employee select with agreements: the payroll grown to this many
// employees, every second one in the agreement opened.
constexpr size_t kAgreementEmployees = 100000;
constexpr const char* kAgreement = "C02";
constexpr const char* kOtherAgreement = "C01";

std::string Quote(std::string_view text) { return "'" + std::string(text) + "'"; }

// One measured figure: the median of its runs, and the spread.
struct Figure {
  std::string name;
  std::vector<double> runs;
  double median() const { return Median(runs); }
  double low() const { return runs.empty() ? 0 : *std::min_element(runs.begin(), runs.end()); }
  double high() const { return runs.empty() ? 0 : *std::max_element(runs.begin(), runs.end()); }
};

void Run(Connection& conn, const std::string& sql) {
  if (!conn.Execute(sql)) Fail(sql + ": " + conn.error().message);
}

std::vector<std::vector<std::string>> Rows(Connection& conn, const std::string& sql) {
  auto stmt = conn.Prepare(sql);
  if (!stmt) Fail(sql + ": " + conn.error().message);
  std::vector<std::vector<std::string>> out;
  Statement::Step step;
  while ((step = stmt->Next()) == Statement::Step::kRow) {
    std::vector<std::string> row;
    for (int c = 0; c < stmt->ColumnCount(); ++c) row.push_back(Clip(ValueToText(stmt->Column(c))));
    out.push_back(std::move(row));
  }
  if (step == Statement::Step::kError) Fail(sql + ": " + stmt->error().message);
  return out;
}

// Runs a prepared multi-row INSERT: `columns` values a row, `rows_per_statement`
// rows each execution; the last, shorter batch through a statement of its own.
class BatchInsert {
 public:
  BatchInsert(Connection& conn, std::string table, std::vector<std::string> columns,
              size_t rows_per_statement)
      : conn_(conn), table_(std::move(table)), columns_(std::move(columns)), rows_(rows_per_statement) {
    full_ = Prepare(rows_);
  }

  void Add(std::vector<Value> row) {
    pending_.push_back(std::move(row));
    if (pending_.size() == rows_) Flush();
  }
  void Flush() {
    if (pending_.empty()) return;
    std::unique_ptr<Statement> partial;
    Statement* stmt = full_.get();
    if (pending_.size() != rows_) {
      partial = Prepare(pending_.size());
      stmt = partial.get();
    }
    int index = 0;
    for (const auto& row : pending_)
      for (const Value& v : row) stmt->Bind(++index, v);
    if (stmt->Next() == Statement::Step::kError) Fail("insert into " + table_ + ": " + stmt->error().message);
    stmt->Reset();
    pending_.clear();
  }

 private:
  std::unique_ptr<Statement> Prepare(size_t rows) {
    std::string sql = "INSERT INTO " + table_ + " (";
    for (size_t c = 0; c < columns_.size(); ++c) sql += (c ? ", " : "") + columns_[c];
    sql += ") VALUES ";
    int index = 0;
    for (size_t r = 0; r < rows; ++r) {
      sql += r ? ", (" : "(";
      for (size_t c = 0; c < columns_.size(); ++c) sql += (c ? ", " : "") + conn_.Placeholder(++index);
      sql += ")";
    }
    auto stmt = conn_.Prepare(sql);
    if (!stmt) Fail("prepare insert into " + table_ + ": " + conn_.error().message);
    return stmt;
  }

  Connection& conn_;
  std::string table_;
  std::vector<std::string> columns_;
  size_t rows_;
  std::unique_ptr<Statement> full_;
  std::vector<std::vector<Value>> pending_;
};

// Adds `count` employees to the administrative payroll: copies of the
// demo's 1001 under the codes 20001 + `first` on, each with a surname, name
// and document of its own.
void AddEmployees(Connection& conn, size_t first, size_t count) {
  auto [columns, copied] = CopyEmployeeColumns(conn, {{"EMPLEADO", conn.Placeholder(1)},
                                                      {"CODIGO_B", conn.Placeholder(5)},
                                                      {"APELLIDO", conn.Placeholder(2)},
                                                      {"NOMBRE", conn.Placeholder(3)},
                                                      {"DOCTO_IDENT", conn.Placeholder(4)}});
  const size_t short_code = static_cast<size_t>(model::EMP().CODIGO_B.size());
  auto stmt = conn.Prepare("INSERT INTO EMP (" + columns + ") SELECT " + copied +
                           " FROM EMP WHERE EMPLEADO = '1001'");
  if (!stmt) Fail("prepare employee copy: " + conn.error().message);
  static constexpr const char* kSurnames[] = {"García", "Rodríguez", "Martínez", "López",  "Sánchez",
                                              "Pérez",  "Gómez",     "Díaz",     "Torres", "Ramírez",
                                              "Vargas", "Castro",    "Romero",   "Rojas",  "Moreno"};
  static constexpr const char* kNames[] = {"Ana", "Luis", "Marta", "Jorge", "Elena", "Pablo", "Sofía"};
  for (size_t i = first; i < first + count; ++i) {
    std::string code = std::to_string(20001 + i);
    stmt->Bind(1, Value{code});
    stmt->Bind(
        2, Value{std::string(kSurnames[i % 15]) + " " + kSurnames[(i / 15) % 15] + " " + std::to_string(i)});
    stmt->Bind(3, Value{std::string(kNames[i % 7])});
    stmt->Bind(4, Value{"B" + code});
    stmt->Bind(5, Value{code.substr(code.size() > short_code ? code.size() - short_code : 0)});
    if (stmt->Next() == Statement::Step::kError) Fail("employee copy: " + stmt->error().message);
    stmt->Reset();
  }
}

// The demo company, then `employees` more employees of the administrative
// payroll (copies of the demo's first one under new codes and names) and
// `novelties` novelties dealt round the payroll's employees: eight in ten in
// the open period and batch, one in another batch, one in the fortnight
// before. The novelty indexes are built after the rows, in one pass.
void Populate(Connection& conn, size_t employees, size_t novelties) {
  std::string error;
  if (!CreateSchema(conn, &error) || !LoadDemoData(conn, &error)) Fail(error);
  const bool sqlite = conn.engine() == Engine::kSqlite;
  if (sqlite) Run(conn, "PRAGMA synchronous=OFF; PRAGMA cache_size=-262144");

  model::NVN nvn;
  for (const Key* k : nvn.keys())
    if (!k->primary()) Run(conn, "DROP INDEX IF EXISTS " + Lower(nvn.table() + "_" + k->name()));
  Run(conn, "DROP INDEX IF EXISTS nvn_batch_row");

  if (!conn.Begin()) Fail("begin: " + conn.error().message);
  AddEmployees(conn, 0, employees);

  // Novelties over the payroll's employees and the concepts that the demo
  // records by hours or by value.
  std::vector<std::vector<std::string>> people =
      Rows(conn, std::string("SELECT EMPLEADO, CCOSTO, DPTO FROM EMP WHERE TIPO_NOM = ") +
                     Quote(kPayrollType) + " AND CLASE_NOM = " + Quote(kPayrollClass) + " ORDER BY EMPLEADO");
  const std::vector<std::string> concepts = {"0010", "0011", "0012", "0013", "0020", "0030", "0040"};
  int64_t first_number =
      static_cast<int64_t>(ValueToNumber(Value{Rows(conn, "SELECT MAX(NUMERO) FROM NVN")[0][0]})) + 1;
  model::NVN dates;
  dates.F_P_LIQ = DateFromParts(12, 31, 2026);
  const Value open_end = ToColumnValue(dates.F_P_LIQ, false);
  dates.F_P_LIQ = DateFromParts(12, 15, 2026);
  const Value earlier_end = ToColumnValue(dates.F_P_LIQ, false);
  {
    BatchInsert insert(
        conn, "NVN",
        {"TIPO_NOM", "CLASE_NOM", "NUMERO", "ENVIO", "ANO", "MES", "PERIODO", "EMPLEADO", "CONCEPTO",
         "CANTIDAD", "HORAS", "VALOR", "F_P_LIQ", "CCOSTO", "DPTO", "OPERACION", "USUARIO"},
        sqlite ? 50 : 200);
    for (size_t k = 0; k < novelties; ++k) {
      const auto& person = people[k % people.size()];
      const size_t round = k / people.size();
      const int share = static_cast<int>(round % 10);
      const bool earlier = share == 9;
      const double hours = concepts[round % concepts.size()] < "0020" ? 1 + static_cast<double>(k % 8) : 0;
      insert.Add({Value{std::string(kPayrollType)}, Value{std::string(kPayrollClass)},
                  Value{static_cast<double>(first_number + static_cast<int64_t>(k))},
                  Value{std::string(share == 8 ? "02" : kBatch)}, Value{std::string(kYear)},
                  Value{std::string(kMonth)}, Value{std::string(earlier ? "01" : kPeriod)}, Value{person[0]},
                  Value{concepts[(k + round) % concepts.size()]}, Value{0.0}, Value{hours},
                  Value{static_cast<double>(10000 + k % 90000) / 100}, earlier ? earlier_end : open_end,
                  Value{person[1]}, Value{person[2]}, Value{std::string(" ")}, Value{std::string("DEMO")}});
    }
    insert.Flush();
  }
  Run(conn, "UPDATE CNS SET CONSECUTIVO = " + std::to_string(first_number + static_cast<int64_t>(novelties)) +
                " WHERE MODULO = 'VEPA'");
  if (!conn.Commit()) Fail("commit: " + conn.error().message);
  // The indexes the rows were loaded without.
  if (!CreateSchema(conn, &error)) Fail(error);
  if (sqlite) Run(conn, "PRAGMA synchronous=NORMAL");
  if (!sqlite) Run(conn, "ANALYZE");
}

// The raw query of a list's first page: the statement the list sends, with
// the same columns, conditions, order and page size, prepared, bound and
// read to the end. Answers column `column` of each row.
std::vector<std::string> RawPage(Connection& conn, const std::string& sql, const std::vector<Value>& params,
                                 int column = 0) {
  auto stmt = conn.Prepare(sql);
  if (!stmt) Fail(sql + ": " + conn.error().message);
  for (size_t i = 0; i < params.size(); ++i) stmt->Bind(static_cast<int>(i + 1), params[i]);
  std::vector<std::string> out;
  Statement::Step step;
  while ((step = stmt->Next()) == Statement::Step::kRow) {
    Value kept;
    for (int c = 0; c < stmt->ColumnCount(); ++c) {
      Value v = stmt->Column(c);
      if (c == column) kept = std::move(v);
    }
    out.push_back(Clip(ValueToText(kept)));
  }
  if (step == Statement::Step::kError) Fail(sql + ": " + stmt->error().message);
  return out;
}

// The position of a field among its record's columns.
int ColumnOf(const Record& record, std::string_view name) {
  for (size_t i = 0; i < record.fields().size(); ++i)
    if (record.fields()[i]->name() == name) return static_cast<int>(i);
  Fail("no column " + std::string(name));
}

Figure TimeRaw(const std::string& name, Connection& conn, const std::string& sql,
               const std::vector<Value>& params, int runs) {
  Figure f{name, {}};
  RawPage(conn, sql, params);  // warm the page cache and the schema
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    RawPage(conn, sql, params);
    f.runs.push_back(Ms(Clock::now() - start));
  }
  return f;
}

// A module over the database with the scripted screen, signed in as the
// demo clerk in the open context, as the host leaves it.
class Clerk {
 public:
  Clerk(const BenchDatabase& db, const std::filesystem::path& work) {
    auto screen = std::make_unique<ScriptedScreen>([this](const std::string& line) {
      ++failures_;
      std::fprintf(stderr, "capture_bench: screen: %s\n", line.c_str());
    });
    screen_ = screen.get();
    module_ = LoadModule(std::move(screen), db.location(), work);
    screen_->Attach(module_->session());
    model::ZEB& zeb = module_->ZEB;
    zeb.USUARIO = "DEMO";
    zeb.GRUPO = "NOMI";
    zeb.APLICACION = "NOMINA";
    zeb.CNFOPCION = "1.0";
    zeb.COMPANIA = "01";
    model::GLO& g = module_->GLO;
    g.USUARIO = "DEMO";
    g.COMPANIA = "01";
    g.CIAUSR = "01";
    g.TIPO_NOM = kPayrollType;
    g.CLASE_NOM = kPayrollClass;
    g.ANO = kYear;
    g.MES = kMonth;
    g.PRD = kPeriod;
    g.ENVIO = kBatch;
    g.IND_CONVENIO = "";
    g.CONVENIO = "";
    g.CONVENIO_H = "";
  }
  ~Clerk() { module_.reset(); }

  Module& module() { return *module_; }
  ScriptedScreen& screen() { return *screen_; }
  // Stops when the screen met something the script did not expect.
  void Check(const std::string& step) {
    if (failures_ > 0) Fail(step + ": the scripted screen failed");
    if (!screen_->Messages().empty()) Fail(step + ": unexpected message: " + screen_->Messages().back().text);
  }

 private:
  ScriptedScreen* screen_ = nullptr;
  std::unique_ptr<Module> module_;
  int failures_ = 0;
};

// Fetches the open period row into `cpr`.
bool ReadPeriod(ThreadContext& t, model::CPR& cpr) {
  FileManager periods(*t.connection(), cpr, t.errors());
  if (periods.Open() != kLevelBenign) return false;
  cpr.TIPO_NOM = kPayrollType;
  cpr.CLASE_NOM = kPayrollClass;
  cpr.ANO = kYear;
  cpr.MES = kMonth;
  cpr.PERIODO = kPeriod;
  bool found = periods.TryFetch(cpr.CPRLLAVE) == kLevelBenign;
  periods.Close();
  return found;
}

// Opens a procedure `runs` + 1 times on one thread, as the hub does (its
// period row and the buffers `lend` adds lent), each time at once after the
// clerk closed the previous one. Answers the time from each call to its
// window waiting for the clerk, first page shown; the first opening (a new
// thread and its own connection) is the cold figure. In each opened window
// every list of `lists` is sent back to its top three times, which reads
// its first page from the database again: the list's own page time; and a
// user event that reads nothing is sent three times: what any event costs
// there. `shown` checks the first page after the opening and after the reads.
// `args` go to the procedure on every call.
struct Openings {
  Figure cold, warm;
  std::vector<Figure> pages;  // one per list
  Figure idle;                // an event that reads nothing: the window's own round trip
};
Openings TimeOpenings(Clerk& clerk, const std::string& procedure, const std::string& title, int runs,
                      const std::vector<std::string>& lists,
                      const std::function<void(ThreadContext&, std::vector<LentBuffers::Loan>&)>& lend,
                      const std::function<void()>& shown, const ProcedureArgs& args = {}) {
  Module& module = clerk.module();
  ScriptedScreen& screen = clerk.screen();
  std::atomic<int64_t> called{0};
  const std::string hub = "Bench:Hub:" + procedure;
  module.procedures().Register(hub, [&](ThreadContext& t, const ProcedureArgs&) {
    model::CPR cpr;
    if (!ReadPeriod(t, cpr)) {
      std::fprintf(stderr, "capture_bench: no open period row\n");
      return;
    }
    auto cpr_loan = module.siblings().buffers().Lend(t, cpr);
    std::vector<LentBuffers::Loan> loans;
    lend(t, loans);
    for (int i = 0; i <= runs; ++i) {
      called = Clock::now().time_since_epoch().count();
      module.procedures().Call(t, procedure, args);
    }
  });
  Openings out{{procedure + " cold", {}}, {procedure, {}}, {}, {procedure + " idle", {}}};
  for (const std::string& list : lists) out.pages.push_back({procedure + " " + list, {}});
  auto started = Clock::now();
  module.procedures().Start(module.session(), hub);
  screen.Settle();
  out.cold.runs.push_back(Ms(Clock::now() - started));
  for (int i = 0; i <= runs; ++i) {
    if (!screen.FindWindow(title)) Fail(procedure + " did not open");
    shown();
    for (size_t l = 0; l < lists.size(); ++l) {
      for (int k = 0; k < 3; ++k) {
        auto start = Clock::now();
        std::string refused = screen.SendFieldEvent(lists[l], event::kScrollTop);
        out.pages[l].runs.push_back(Ms(Clock::now() - start));
        if (!refused.empty()) Fail(procedure + ": " + lists[l] + ": " + refused);
      }
      shown();
    }
    for (int k = 0; k < 3; ++k) {
      auto start = Clock::now();
      std::string refused = screen.PostWindowEvent(event::kUser);
      out.idle.runs.push_back(Ms(Clock::now() - start));
      if (!refused.empty()) Fail(procedure + ": event: " + refused);
    }
    clerk.Check(procedure + " first page");
    std::string refused = screen.Press("?Close");
    auto settled = Clock::now();
    if (!refused.empty()) Fail(procedure + ": close: " + refused);
    if (i < runs) out.warm.runs.push_back(Ms(settled - Clock::time_point(Clock::duration(called.load()))));
  }
  screen.Settle();
  return out;
}

std::string Ratio(double figure, double raw) {
  if (raw <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.1fx", figure / raw);
  return text;
}

void PrintRow(const Figure& f, const std::string& raw_ratio, const std::string& target,
              const std::string& verdict) {
  std::printf("  %-46s %9.3f %9.3f %9.3f  %-7s %-22s %s\n", f.name.c_str(), f.median(), f.low(), f.high(),
              raw_ratio.c_str(), target.c_str(), verdict.c_str());
}

// Grows the payroll to kAgreementEmployees and puts every added employee in
// an agreement, every second one in kAgreement. Answers the payroll's size.
size_t GrowForAgreements(const BenchDatabase& db, size_t added_before) {
  auto conn = db.Connect();
  std::string payroll = std::string("SELECT COUNT(*) FROM EMP WHERE TIPO_NOM = ") + Quote(kPayrollType) +
                        " AND CLASE_NOM = " + Quote(kPayrollClass);
  size_t now = static_cast<size_t>(ValueToNumber(Value{Rows(*conn, payroll)[0][0]}));
  if (!conn->Begin()) Fail("begin: " + conn->error().message);
  if (now < kAgreementEmployees) AddEmployees(*conn, added_before, kAgreementEmployees - now);
  Run(*conn, std::string("INSERT INTO EMPV (EMPLEADO, CONVENIO, TIPO_NOM, CLASE_NOM) SELECT EMPLEADO, ") +
                 "CASE WHEN CAST(EMPLEADO AS INTEGER) % 2 = 0 THEN " + Quote(kAgreement) + " ELSE " +
                 Quote(kOtherAgreement) + " END, TIPO_NOM, CLASE_NOM FROM EMP " +
                 "WHERE EMPLEADO NOT IN (SELECT EMPLEADO FROM EMPV)");
  if (!conn->Commit()) Fail("commit: " + conn->error().message);
  if (conn->engine() != Engine::kSqlite) Run(*conn, "ANALYZE");
  return static_cast<size_t>(ValueToNumber(Value{Rows(*conn, payroll)[0][0]}));
}

// Every measure over one database; answers the number of targets missed.
int Measure(const BenchDatabase& db, const std::filesystem::path& work, size_t employees, size_t novelties,
            int runs) {
  auto conn = db.Connect();
  auto built = Clock::now();
  Populate(*conn, employees, novelties);
  double build_s = Ms(Clock::now() - built) / 1000;
  std::string first_employee =
      Rows(*conn, std::string("SELECT MIN(EMPLEADO) FROM EMP WHERE TIPO_NOM = ") + Quote(kPayrollType) +
                      " AND CLASE_NOM = " + Quote(kPayrollClass))[0][0];
  // The raw queries run on a connection of their own, set up as the
  // module's are.
  conn = db.Connect();
  auto totals = Rows(*conn,
                     "SELECT (SELECT COUNT(*) FROM EMP), (SELECT COUNT(*) FROM NVN), (SELECT COUNT(*) "
                     "FROM NVN WHERE EMPLEADO = '" +
                         first_employee + "')")[0];

  // The statements the lists send for their first page: every column of
  // the table, the payroll key's leading components fixed, the order of
  // the list's key then the row number, one row past the page.
  model::NVN nvn;
  model::EMP emp;
  const std::string p1 = conn->Placeholder(1), p2 = conn->Placeholder(2), p3 = conn->Placeholder(3),
                    p4 = conn->Placeholder(4), p5 = conn->Placeholder(5), p6 = conn->Placeholder(6),
                    p7 = conn->Placeholder(7);
  const std::string employee_sql = "SELECT " + ColumnList(emp) + " FROM EMP WHERE ((TIPO_NOM =  '" +
                                   kPayrollType + "' AND CLASE_NOM = '" + kPayrollClass +
                                   "')) ORDER BY EMPLEADO LIMIT " + std::to_string(kEmployeePage + 1);
  const std::string browse_sql = "SELECT " + ColumnList(nvn) + " FROM NVN WHERE TIPO_NOM = " + p1 +
                                 " AND CLASE_NOM = " + p2 + " AND ANO = " + p3 + " AND MES = " + p4 +
                                 " AND PERIODO = " + p5 + " AND ENVIO = " + p6 + " AND EMPLEADO = " + p7 +
                                 " ORDER BY TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, ENVIO, EMPLEADO, NUMERO, "
                                 "CNSNVN LIMIT " +
                                 std::to_string(kNoveltyPage + 1);
  const std::vector<Value> browse_params = {Value{std::string(kPayrollType)},
                                            Value{std::string(kPayrollClass)},
                                            Value{std::string(kYear)},
                                            Value{std::string(kMonth)},
                                            Value{std::string(kPeriod)},
                                            Value{std::string(kBatch)},
                                            Value{first_employee}};
  // The fast entry's list filters by the period and the form's employee
  // in SQL text, its values in the statement.
  const std::string fast_sql =
      "SELECT " + ColumnList(nvn) + " FROM NVN WHERE ((TIPO_NOM = " + Quote(kPayrollType) +
      " AND CLASE_NOM = " + Quote(kPayrollClass) + " AND ANO = " + Quote(kYear) +
      " AND MES = " + Quote(kMonth) + " AND PERIODO = " + Quote(kPeriod) +
      " AND  EMPLEADO = " + Quote(first_employee) +
      ")) ORDER BY TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, EMPLEADO, CONCEPTO, CNSNVN LIMIT " +
      std::to_string(kFastEntryPage + 1);
  const std::vector<Value> fast_params;
  const int raw_runs = std::max(runs * 5, 51);
  Figure raw_employees = TimeRaw("raw: employee list first page", *conn, employee_sql, {}, raw_runs);
  Figure raw_browse =
      TimeRaw("raw: browse novelty list first page", *conn, browse_sql, browse_params, raw_runs);
  Figure raw_fast = TimeRaw("raw: fast entry list first page", *conn, fast_sql, fast_params, raw_runs);
  // What each list must show: the raw pages' rows, the look-ahead row off.
  std::vector<std::string> employee_page = RawPage(*conn, employee_sql, {}, ColumnOf(emp, "EMPLEADO"));
  std::vector<std::string> browse_page = RawPage(*conn, browse_sql, browse_params, ColumnOf(nvn, "NUMERO"));
  std::vector<std::string> fast_page = RawPage(*conn, fast_sql, fast_params, ColumnOf(nvn, "CONCEPTO"));
  employee_page.resize(std::min(employee_page.size(), kEmployeePage));
  browse_page.resize(std::min(browse_page.size(), kNoveltyPage));
  fast_page.resize(std::min(fast_page.size(), kFastEntryPage));

  // Buffers lent to the clerk's windows outlive the clerk's session, whose
  // end closes the windows still open.
  model::NVN form("A_NVN");
  model::EMP form_employee;
  model::EMP select_buffer;  // the employee select's caller's
  Clerk clerk(db, work);
  ScriptedScreen& screen = clerk.screen();

  // The browse: both lists on their first page, the payroll's first
  // employee highlighted with their novelties of the batch.
  auto browse_shown = [&] {
    std::vector<std::string> employees_shown, numbers_shown;
    for (const auto& row : screen.RowsOf("?Browse:1")) employees_shown.push_back(Clip(row[0]));
    for (const auto& row : screen.RowsOf("?List")) {
      std::string number = Clip(row[16]);
      number.erase(0, std::min(number.find_first_not_of('0'), number.size()));
      numbers_shown.push_back(number);
    }
    if (employees_shown != employee_page) Fail("the browse's employee list does not show the raw page");
    if (numbers_shown != browse_page) Fail("the browse's novelty list does not show the raw page");
  };
  Openings browse = TimeOpenings(
      clerk, std::string(kBrwNvnProcedure), std::string(kBrwNvnTitle), runs, {"?Browse:1", "?List"},
      [](ThreadContext&, std::vector<LentBuffers::Loan>&) {}, browse_shown);

  // The fast entry, its form holding the employee from an earlier opening:
  // the list shows that employee's novelties of the period.
  auto fast_shown = [&] {
    std::vector<std::string> concepts_shown;
    for (const auto& row : screen.RowsOf("?LIST")) {
      if (Clip(row[0]) != Clip(first_employee)) Fail("the fast entry list shows another employee");
      concepts_shown.push_back(Clip(row[2]));
    }
    // The list shows as many rows as its height holds, the raw page's first.
    if (concepts_shown.empty() || concepts_shown.size() > fast_page.size() ||
        !std::equal(concepts_shown.begin(), concepts_shown.end(), fast_page.begin())) {
      std::string seen, raw;
      for (const auto& c : concepts_shown) seen += " " + c;
      for (const auto& c : fast_page) raw += " " + c;
      Fail("the fast entry list shows" + seen + " where the raw page holds" + raw);
    }
  };
  Openings fast = TimeOpenings(
      clerk, "Vepa:WinNVNGen", std::string(kFastEntryTitle), runs, {"?LIST"},
      [&](ThreadContext& t, std::vector<LentBuffers::Loan>& loans) {
        form.EMPLEADO = first_employee;
        loans.push_back(clerk.module().siblings().buffers().Lend(t, form));
        loans.push_back(clerk.module().siblings().buffers().Lend(t, form_employee));
      },
      fast_shown);

  // The form opened to insert for the first employee, as the browse opens
  // it; the clerk types one concept after another.
  Module& module = clerk.module();
  module.procedures().Register("Bench:Caller", [&](ThreadContext& t, const ProcedureArgs&) {
    model::EMP e;
    model::CPR cpr;
    model::NVN n;
    FileManager file(*t.connection(), e, t.errors());
    file.Open();
    e.EMPLEADO = first_employee;
    if (file.TryFetch(e.EMPLLAVE) != kLevelBenign || !ReadPeriod(t, cpr)) {
      std::fprintf(stderr, "capture_bench: no employee %s or no open period\n", first_employee.c_str());
      return;
    }
    auto& lent = module.siblings().buffers();
    auto emp_loan = lent.Lend(t, e);
    auto cpr_loan = lent.Lend(t, cpr);
    auto nvn_loan = lent.Lend(t, n);
    t.GlobalRequest = request::kInsert;
    module.procedures().Call(t, "Vepa:FrmNVN");
  });
  module.procedures().Start(module.session(), "Bench:Caller");
  screen.Settle();
  if (!screen.FindWindow(kFrmNvnTitle)) Fail("the novelty form did not open");
  const std::string typed[] = {"0010", "0030"};
  Figure accept{"Vepa:FrmNVN concept accepted", {}};
  const int accepts = std::max(runs * 5, 51);
  for (int i = 0; i <= accepts; ++i) {
    auto start = Clock::now();
    std::string refused = screen.Type("?NVN:CONCEPTO", typed[i % 2]);
    double ms = Ms(Clock::now() - start);
    if (!refused.empty()) Fail("concept: " + refused);
    if (i > 0) accept.runs.push_back(ms);  // the first also reads the rules cold
  }
  clerk.Check("concept accept");
  if (Clip(screen.ValueOf("?NVN:CONCEPTO")) != typed[accepts % 2]) Fail("the form does not show the concept");
  screen.Press("?Cancel");

  // The novelty browses of transfers and fees over the same novelties: the
  // period and batch, by employee and concept (transfers) or in the view's
  // order (fees). Each shows the raw page's employees and concepts.
  const std::string context_filter =
      std::string("((TIPO_NOM =  ") + Quote(kPayrollType) + " AND CLASE_NOM = " + Quote(kPayrollClass) +
      " AND ANO = " + Quote(kYear) + " AND MES = " + Quote(kMonth) + " AND ENVIO = " + Quote(kBatch) +
      " AND PERIODO = " + Quote(kPeriod) + "))";
  const std::string transfer_sql =
      "SELECT " + ColumnList(nvn) + " FROM NVN WHERE TIPO_NOM = " + p1 + " AND CLASE_NOM = " + p2 +
      " AND ANO = " + p3 + " AND MES = " + p4 + " AND PERIODO = " + p5 + " AND " + context_filter +
      " ORDER BY TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, EMPLEADO, CONCEPTO, CNSNVN LIMIT " +
      std::to_string(kNoveltyBrowsePage + 1);
  const std::vector<Value> period_params(browse_params.begin(), browse_params.begin() + 5);
  const std::string fee_sql = "SELECT " + ColumnList(nvn) + " FROM NVN WHERE " + context_filter +
                              " ORDER BY CNSNVN LIMIT " + std::to_string(kNoveltyBrowsePage + 1);
  Figure raw_transfers =
      TimeRaw("raw: transfer novelty list first page", *conn, transfer_sql, period_params, raw_runs);
  Figure raw_fees = TimeRaw("raw: fee novelty list first page", *conn, fee_sql, {}, raw_runs);
  auto employee_and_concept = [&](const std::string& sql, const std::vector<Value>& params) {
    std::vector<std::string> codes = RawPage(*conn, sql, params, ColumnOf(nvn, "EMPLEADO"));
    std::vector<std::string> concepts = RawPage(*conn, sql, params, ColumnOf(nvn, "CONCEPTO"));
    for (size_t i = 0; i < codes.size(); ++i) codes[i] += "/" + concepts[i];
    return codes;
  };
  const std::vector<std::string> transfer_page = employee_and_concept(transfer_sql, period_params);
  const std::vector<std::string> fee_page = employee_and_concept(fee_sql, {});
  auto novelties_shown = [&](const std::string& procedure, const std::vector<std::string>& raw) {
    std::vector<std::string> shown;
    for (const auto& row : screen.RowsOf("?Browse:1")) shown.push_back(Clip(row[0]) + "/" + Clip(row[3]));
    if (shown.empty() || shown.size() > raw.size() || !std::equal(shown.begin(), shown.end(), raw.begin()))
      Fail(procedure + " does not show the raw page");
  };
  Openings transfers = TimeOpenings(
      clerk, std::string(kBrwNvnDtrvProcedure), std::string(kBrwNvnDtrvTitle), runs, {"?Browse:1"},
      [](ThreadContext&, std::vector<LentBuffers::Loan>&) {},
      [&] { novelties_shown(std::string(kBrwNvnDtrvProcedure), transfer_page); });
  Openings fees = TimeOpenings(
      clerk, std::string(kBrwNvnHonProcedure), std::string(kBrwNvnHonTitle), runs, {"?Browse:1"},
      [](ThreadContext&, std::vector<LentBuffers::Loan>&) {},
      [&] { novelties_shown(std::string(kBrwNvnHonProcedure), fee_page); });

  // The employee select with agreements over a payroll grown to
  // kAgreementEmployees, every second employee in the agreement measured.
  const size_t grown = GrowForAgreements(db, employees);
  conn = db.Connect();
  const std::string agreement_sql =
      "SELECT " + ColumnList(emp) + " FROM EMP WHERE ((CLASE_NOM = " + Quote(kPayrollClass) +
      " AND TIPO_NOM = " + Quote(kPayrollType) +
      " AND EXISTS (SELECT 1 FROM EMPV WHERE EMPV.EMPLEADO = EMP.EMPLEADO AND EMPV.CONVENIO = " +
      Quote(kAgreement) + "))) ORDER BY EMPLEADO LIMIT " + std::to_string(kAgreementPage + 1);
  Figure raw_agreement =
      TimeRaw("raw: agreement employee list first page", *conn, agreement_sql, {}, raw_runs);
  std::vector<std::string> agreement_page = RawPage(*conn, agreement_sql, {}, ColumnOf(emp, "EMPLEADO"));
  clerk.module().GLO.IND_CONVENIO = "1";
  auto agreement_shown = [&] {
    std::vector<std::string> shown;
    for (const auto& row : screen.RowsOf("?Browse:1")) shown.push_back(Clip(row[0]));
    if (shown.empty() || shown.size() > agreement_page.size() ||
        !std::equal(shown.begin(), shown.end(), agreement_page.begin()))
      Fail("Koru:SlcEMPn does not show the raw page");
  };
  Openings agreement = TimeOpenings(
      clerk, std::string(kSlcEmpNProcedure), "Consultar Empleados por Nomina Convenio", runs, {"?Browse:1"},
      [&](ThreadContext& t, std::vector<LentBuffers::Loan>& loans) {
        loans.push_back(clerk.module().siblings().buffers().Lend(t, select_buffer));
      },
      agreement_shown, {std::string(kAgreement)});
  clerk.module().GLO.IND_CONVENIO = "";

  std::printf(
      "\n%s: %s employees (%zu added), %s novelties, %s of them for the first employee %s; built in %.1f s\n",
      db.engine().c_str(), totals[0].c_str(), employees, totals[1].c_str(), totals[2].c_str(),
      first_employee.c_str(), build_s);
  std::printf("  %-46s %9s %9s %9s  %-7s %-22s %s\n", "figure (ms)", "median", "min", "max", "ratio",
              "target", "verdict");
  PrintRow(raw_employees, "", "", "");
  PrintRow(raw_browse, "", "", "");
  PrintRow(raw_fast, "", "", "");
  int missed = 0;
  auto verdict = [&](bool pass) {
    missed += pass ? 0 : 1;
    return pass ? "PASS" : "MISS";
  };
  // An opening: under 50 ms, and within 5 times the raw query of its page.
  auto opening = [&](Figure& f, const std::string& name, const Figure& raw) {
    f.name = name;
    std::string judged = std::string("<50 ms ") + verdict(f.median() < kFirstPageTargetMs) + ", <=5x " +
                         verdict(f.median() <= kOpeningRatioTarget * raw.median());
    PrintRow(f, Ratio(f.median(), raw.median()), "<50 ms, <=5x raw", judged);
  };
  // A list's own page read, within 3 times the raw query.
  auto page = [&](Figure& f, const std::string& name, const Figure& raw) {
    f.name = name;
    PrintRow(f, Ratio(f.median(), raw.median()), "<=3x raw",
             verdict(f.median() <= kRawRatioTarget * raw.median()));
  };
  auto cold = [&](Figure& f, const Figure& raw) {
    f.name = "  first opening (new thread, new connection)";
    PrintRow(f, Ratio(f.median(), raw.median()), "", "");
  };
  opening(browse.warm, "Vepa:BrwNVN opened, first page shown", raw_browse);
  cold(browse.cold, raw_browse);
  page(browse.pages[0], "Vepa:BrwNVN employee list page read", raw_employees);
  page(browse.pages[1], "Vepa:BrwNVN novelty list page read", raw_browse);
  auto idle = [&](Figure& f) {
    f.name = "  an event that reads nothing (round trip)";
    PrintRow(f, "", "", "");
  };
  idle(browse.idle);
  opening(fast.warm, "Vepa:WinNVNGen opened, first page shown", raw_fast);
  cold(fast.cold, raw_fast);
  page(fast.pages[0], "Vepa:WinNVNGen list page read", raw_fast);
  idle(fast.idle);
  PrintRow(accept, "", "<5 ms", verdict(accept.median() < kConceptTargetMs));

  // The transfer and fee browses and the employee select: the first page
  // shown within 3 times the raw page.
  auto first_page = [&](Figure& f, const std::string& name, const Figure& raw) {
    f.name = name;
    PrintRow(f, Ratio(f.median(), raw.median()), "<=3x raw",
             verdict(f.median() <= kRawRatioTarget * raw.median()));
  };
  std::printf("\n");
  PrintRow(raw_transfers, "", "", "");
  PrintRow(raw_fees, "", "", "");
  first_page(transfers.warm, "Koru:BrwNVNDTRV opened, first page shown", raw_transfers);
  cold(transfers.cold, raw_transfers);
  page(transfers.pages[0], "Koru:BrwNVNDTRV list page read", raw_transfers);
  idle(transfers.idle);
  first_page(fees.warm, "Koru:BrwNVNHON opened, first page shown", raw_fees);
  cold(fees.cold, raw_fees);
  page(fees.pages[0], "Koru:BrwNVNHON list page read", raw_fees);
  idle(fees.idle);
  std::printf("\n%s: %zu employees, with agreements\n", db.engine().c_str(), grown);
  PrintRow(raw_agreement, "", "", "");
  first_page(agreement.warm, "Koru:SlcEMPn opened, first page shown", raw_agreement);
  cold(agreement.cold, raw_agreement);
  page(agreement.pages[0], "Koru:SlcEMPn list page read", raw_agreement);
  idle(agreement.idle);
  return missed;
}

}  // namespace
}  // namespace koru

int main(int argc, char** argv) {
  size_t novelties = argc > 1 ? std::stoul(argv[1]) : 1000000;
  size_t employees = argc > 2 ? std::stoul(argv[2]) : 10000;
  int runs = argc > 3 ? std::stoi(argv[3]) : 31;
  if (novelties == 0 || employees == 0 || runs <= 0) {
    std::fprintf(stderr, "usage: capture_bench [novelties] [employees] [runs]\n");
    return 2;
  }
  auto folder = std::filesystem::temp_directory_path() / ("koru_capbench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "work");
  int missed = 0;
  bool failed = false;
  try {
    {
      auto db = koru::BenchDatabase::Sqlite(folder, "capture.db");
      missed += koru::Measure(*db, folder / "work", employees, novelties, runs);
    }
    if (const char* pg = std::getenv("KORU_BENCH_PG"); pg && *pg) {
      std::filesystem::create_directories(folder / "work-pg");
      auto db = koru::BenchDatabase::Postgres(pg, "koru_capbench_");
      missed += koru::Measure(*db, folder / "work-pg", employees, novelties, runs);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "capture_bench: %s\n", e.what());
    failed = true;
  }
  if (const char* keep = std::getenv("KORU_BENCH_KEEP"); keep && *keep) {
    std::printf("\nthe SQLite database is kept in %s\n", folder.c_str());
  } else {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::printf("\n%s\n",
              missed == 0 ? "every target met" : (std::to_string(missed) + " target(s) missed").c_str());
  // A step that could not be measured fails the run; a missed target does not.
  return failed ? 1 : 0;
}

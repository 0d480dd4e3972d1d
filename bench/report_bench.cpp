// report_bench: the report engine over 10 000 and 100 000 rows of the
// novelty report's layout (groups of 40 rows, sums, running totals): peak
// memory growth between the two runs, pages a second for writing the page
// files (each with the report's logo), stamping every page, and drawing the
// PDF. Then the novelty report
// NOM2204V itself over as many novelties of one period, on SQLite (and on
// the PostgreSQL of KORU_BENCH_PG), against the raw read of its statement,
// and the memory a run to the screen adds (the export rows, spooled to a
// file; every run ends in the preview).
//
//   report_bench [rows] [--pdf]
#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_support.h"
#include "capture/nom2204v.h"
#include "frame/module.h"
#include "host/lib/demo_data.h"
#include "host/lib/load_module.h"
#include "host/lib/schema_setup.h"
#include "platform/report/page_stamp.h"
#include "platform/report/print_preview.h"
#include "platform/report/render.h"
#include "platform/report/report_engine.h"
#include "platform/runtime/scripted_screen.h"
#include "platform/zeb80/o_getdev.h"

namespace koru {
namespace {

namespace fs = std::filesystem;
using report::Align;
using report::Control;
using report::ControlKind;

// The peak resident memory of the process so far, in KiB.
long PeakKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

struct Row {
  std::string employee, name, concept_code, cost;
  double hours = 0, value = 0;
};

report::Layout NoveltyLayout(const Row& row) {
  report::Layout l;
  l.paper_width = l.paper_height = 11000;
  l.body_x = 229, l.body_y = 1979, l.body_width = 8219, l.body_height = 8292;
  l.page_header = {250, 250, 8219, 1698, {}};
  auto text = [](report::Band& b, int x, int y, std::string t) {
    b.Add({.kind = ControlKind::kText, .x = x, .y = y, .text = std::move(t)});
  };
  auto value = [&row](report::Band& b, int x, int y, std::string Row::*field, const char* picture) {
    b.Add({.kind = ControlKind::kValue,
           .x = x,
           .y = y,
           .value = [&row, field] { return Value(row.*field); },
           .picture = picture});
  };
  auto number = [&row](report::Band& b, ControlKind kind, int x, double Row::*field, const char* picture,
                       report::SumScope scope = report::SumScope::kGroup) {
    b.Add({.kind = kind,
           .x = x,
           .y = 10,
           .value = [&row, field] { return Value(row.*field); },
           .picture = picture,
           .align = Align::kRight,
           .scope = scope});
  };
  text(l.page_header, 3760, 52, "Informe de Novedades  ");
  text(l.page_header, 6365, 52, "Pagina xxxxx de xxxxx");
  text(l.page_header, 917, 240, "Sistema - Varnelok");
  // The report's own logo where the report prints it: every page file holds
  // its picture, as every page of the report does.
  l.page_header.Add({.kind = ControlKind::kPicture,
                     .x = 83,
                     .y = 167,
                     .width = 656,
                     .height = 865,
                     .image = ReportBuiltInLogo()});
  for (int x : {208, 1042, 3167, 3927, 5031, 5708, 6188, 7042}) text(l.page_header, x, 1427, "Columna");
  l.group_header.height = 240;
  value(l.group_header, 385, 31, &Row::concept_code, "s16");
  l.detail.height = 167;
  value(l.detail, 10, 10, &Row::employee, "s12");
  value(l.detail, 1042, 10, &Row::name, "s30");
  value(l.detail, 3208, 10, &Row::concept_code, "s4");
  number(l.detail, ControlKind::kValue, 3615, &Row::hours, "n-15.4b");
  number(l.detail, ControlKind::kValue, 4552, &Row::value, "n-15.2b");
  value(l.detail, 6854, 10, &Row::cost, "s20");
  l.group_footer.height = 188;
  text(l.group_footer, 573, 10, "Total  ");
  number(l.group_footer, ControlKind::kSum, 3635, &Row::hours, "n-15.4b");
  number(l.group_footer, ControlKind::kSum, 4573, &Row::value, "n-15.2b");
  l.page_footer = {229, 10313, 8198, 219, {}};
  text(l.page_footer, 1927, 10, "Total General");
  number(l.page_footer, ControlKind::kSum, 3635, &Row::hours, "n-15.4b", report::SumScope::kRunning);
  number(l.page_footer, ControlKind::kSum, 4573, &Row::value, "n-15.2b", report::SumScope::kRunning);
  l.group_key = [&row] { return row.concept_code; };
  return l;
}

struct Result {
  size_t pages = 0;
  double write_ms = 0, stamp_ms = 0, pdf_ms = 0;
  long peak_kib = 0;
};

Result RunReport(const fs::path& folder, long rows, bool pdf) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  Row row;
  report::PageFiles files(folder, "NOV");
  Result r;
  auto start = std::chrono::steady_clock::now();
  {
    report::Engine engine(NoveltyLayout(row), files);
    for (long i = 0; i < rows; ++i) {
      row.employee = fmt::format("{:08d}", i / 7);
      row.name = fmt::format("APELLIDO{} NOMBRE{}", i / 7, i % 13);
      row.concept_code = fmt::format("{:04d}", i / 40);
      row.cost = fmt::format("CC{:03d}", i % 50);
      row.hours = (i % 9) * 0.25;
      row.value = (i % 1000) * 1.5;
      engine.PrintDetail();
    }
    engine.Finish();
    if (!engine.error().empty()) Fail(engine.error());
  }
  r.write_ms = Ms(std::chrono::steady_clock::now() - start);
  r.pages = files.files().size();
  start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < r.pages; ++i) {
    std::string error =
        report::StampPageFile(files.files()[i], static_cast<long>(r.pages), static_cast<long>(i + 1));
    if (!error.empty()) Fail(error);
  }
  r.stamp_ms = Ms(std::chrono::steady_clock::now() - start);
  if (pdf) {
    start = std::chrono::steady_clock::now();
    std::string error = report::RenderPdf(files.files(), folder / "run.pdf");
    if (!error.empty()) Fail(error);
    r.pdf_ms = Ms(std::chrono::steady_clock::now() - start);
  }
  r.peak_kib = PeakKib();
  return r;
}

void Print(long rows, const Result& r, bool pdf) {
  fmt::print("{:>7} rows  {:>5} pages  write {:>8.0f} ms ({:>6.0f} pages/s)  stamp {:>7.0f} ms", rows,
             r.pages, r.write_ms, r.pages / (r.write_ms / 1000), r.stamp_ms);
  if (pdf) fmt::print("  pdf {:>8.0f} ms ({:>5.0f} pages/s)", r.pdf_ms, r.pages / (r.pdf_ms / 1000));
  fmt::print("  peak {:>7} KiB\n", r.peak_kib);
}

// Two payroll types of novelties: "97" with a tenth of the rows, "98" with
// all of them, over employees and concepts that change every 7 and 40 rows.
void Populate(Connection& conn, long rows) {
  std::string error;
  if (!CreateSchema(conn, &error) || !LoadDemoData(conn, &error)) Fail(error);
  for (auto [type, count] : {std::pair{"97", rows / 10}, std::pair{"98", rows}}) {
    std::string sql = fmt::format(
        "INSERT INTO NVN (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, ENVIO, EMPLEADO, CONCEPTO, NUMERO, HORAS, "
        "VALOR, "
        "CCOSTO) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {}) "
        "SELECT '{}', '01', '2026', '12', '01', '01', 'B' || (i / 7), 'K' || (i / 40), i, 0.25, i % 1000, "
        "'CC' "
        "FROM n",
        count, type);
    if (!conn.Execute(sql)) Fail("populate: " + conn.error().message);
  }
}

// The report over one payroll type through the scripted screen, to page
// files or to the screen; the preview that ends every run is closed once it
// shows. Answers the time up to the preview.
double RunNoveltyReport(Module& module, ScriptedScreen& screen, const std::string& type,
                        std::string_view destination = "MetaFile") {
  module.GLO.FILTRADO = "TIPO_NOM = '" + type + "' AND CLASE_NOM = '01'";
  module.GLO.ORDEN = "ORDER BY CONCEPTO, EMPLEADO";
  module.GLO.TIPO_INF = "Concepto";
  module.procedures().Start(module.session(), std::string(kNom2204vProcedure));
  screen.Settle();
  auto start = std::chrono::steady_clock::now();
  if (!screen.Type("?ZEB:DESTINO", std::string(destination)).empty() ||
      !screen.Type("?ZEB:TMPFILE", "T" + type).empty() || !screen.Press("?OK").empty())
    Fail("the device dialog did not answer");
  double ms = Ms(std::chrono::steady_clock::now() - start);
  if (!screen.Press(report::kPreviewClose).empty()) Fail("the preview did not show");
  return ms;
}

double RawRead(Connection& conn, const std::string& type) {
  auto start = std::chrono::steady_clock::now();
  auto stmt = conn.Prepare(" SELECT * FROM NVN  WHERE TIPO_NOM = '" + type +
                           "' AND CLASE_NOM = '01' ORDER BY CONCEPTO, EMPLEADO");
  if (!stmt) Fail("raw read: " + conn.error().message);
  long n = 0;
  while (stmt->Next() == Statement::Step::kRow) {
    for (int c = 0; c < stmt->ColumnCount(); ++c) (void)stmt->Column(c);
    ++n;
  }
  return Ms(std::chrono::steady_clock::now() - start);
}

// `write_ms`: the engine's own time to write the pages of `rows` rows.
void MeasureNoveltyReport(BenchDatabase& db, const fs::path& work, long rows, double write_ms) {
  {
    auto conn = db.Connect();
    Populate(*conn, rows);
  }
  fs::create_directories(work);
  auto screen_owner = std::make_unique<ScriptedScreen>(
      [](const std::string& line) { std::fprintf(stderr, "report_bench: screen: %s\n", line.c_str()); },
      600000);
  ScriptedScreen& screen = *screen_owner;
  std::unique_ptr<Module> module = LoadModule(std::move(screen_owner), db.location(), work);
  screen.Attach(module->session());
  module->ZEB.USUARIO = "DEMO";
  module->ZEB.GRUPO = "NOMI";
  module->ZEB.APLICACION = "NOMINA";
  module->GLO.CIAUSR = "01";
  // The reports run first, so that the raw read's own memory does not
  // raise the peak before them.
  double small = RunNoveltyReport(*module, screen, "97");
  long peak_small = PeakKib();
  double large = RunNoveltyReport(*module, screen, "98");
  long peak_large = PeakKib();
  // The preview keeps every printed row for its export: in a spool file,
  // so the screen's run adds no more than the page files' run took.
  double preview = RunNoveltyReport(*module, screen, "98", kDestinationPreview);
  long peak_preview = PeakKib();
  auto conn = db.Connect();
  double raw_large = RawRead(*conn, "98");
  size_t pages = 0;
  for (const auto& e : fs::directory_iterator(work))
    if (e.path().filename().string().rfind("T98", 0) == 0 && e.path().extension() == ".wmf") ++pages;
  double floor = raw_large + write_ms;
  fmt::print("{}: NOM2204V {} novelties {:.0f} ms, {} novelties {:.0f} ms ({} pages, {:.0f} pages/s)\n",
             db.engine(), rows / 10, small, rows, large, pages, pages / (large / 1000));
  fmt::print("{}: {:.1f} x (raw read {:.0f} ms + page writing {:.0f} ms) (target at most 3){}\n", db.engine(),
             large / floor, raw_large, write_ms, large <= 3 * floor ? "" : "  MISSED");
  double growth = (peak_large - peak_small) / 1024.0;
  fmt::print("{}: peak memory growth from {} to {} novelties: {:.1f} MiB (target under 32 MiB){}\n",
             db.engine(), rows / 10, rows, growth, growth < 32 ? "" : "  MISSED");
  double preview_growth = (peak_preview - peak_large) / 1024.0;
  fmt::print(
      "{}: to the preview {:.0f} ms; peak memory growth over the page files' run: {:.1f} MiB (target "
      "under 32 MiB){}\n",
      db.engine(), preview, preview_growth, preview_growth < 32 ? "" : "  MISSED");
  module.reset();
}

}  // namespace
}  // namespace koru

int main(int argc, char** argv) {
  using namespace koru;
  long rows = 100000;
  bool pdf = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--pdf") == 0)
      pdf = true;
    else
      rows = std::stol(argv[i]);
  }
  fs::path folder = fs::temp_directory_path() / ("koru-report-bench-" + std::to_string(::getpid()));
  try {
    Result small = RunReport(folder, rows / 10, pdf);
    Print(rows / 10, small, pdf);
    Result large = RunReport(folder, rows, pdf);
    Print(rows, large, pdf);
    double growth = (large.peak_kib - small.peak_kib) / 1024.0;
    fmt::print("peak memory growth from {} to {} rows: {:.1f} MiB (target under 32 MiB){}\n", rows / 10, rows,
               growth, growth < 32 ? "" : "  MISSED");
    fs::remove_all(folder);
    fs::create_directories(folder);
    {
      auto db = BenchDatabase::Sqlite(folder, "report.db");
      MeasureNoveltyReport(*db, folder / "work", rows, large.write_ms);
    }
    if (const char* pg = std::getenv("KORU_BENCH_PG"); pg && *pg) {
      auto db = BenchDatabase::Postgres(pg, "koru_reportbench_");
      MeasureNoveltyReport(*db, folder / "work-pg", rows, large.write_ms);
    }
  } catch (const std::exception& e) {
    fmt::print(stderr, "report_bench: {}\n", e.what());
    fs::remove_all(folder);
    return 1;
  }
  fs::remove_all(folder);
  return 0;
}

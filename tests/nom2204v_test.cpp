// The novelty report through the scripted screen: its groups and totals by
// report type, the text file's lines, the page files and their index, the
// page stamp, the preview that ends every completed run and prints there,
// and no output or preview after a cancelled dialog or a failed statement.
#include "capture/nom2204v.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "capture/nom2204v_preview.h"
#include "fixtures/file_bytes.h"
#include "fixtures/module_fixture.h"
#include "platform/classlib/progress_window.h"
#include "platform/report/print.h"
#include "platform/report/print_preview.h"
#include "platform/report/render.h"
#include "platform/report/wmf.h"
#include "platform/runtime/strings.h"
#include "platform/zeb80/o_enviarmail.h"
#include "platform/zeb80/o_getdev.h"
#include "platform/zeb80/win_exp_excel.h"

namespace koru {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& file) { return testing::FileBytes(file); }

// The text file of the fixture's four novelties in concept order.
constexpr std::string_view kFixtureTextLines =
    "R1,PEREZ ANA,T1,1,1.5,10,,,C1,O1,\r\n"
    "R2,GOMEZ, JR LUIS,T1,2,2,20.25,,,C2,O1,\r\n"
    "R1,PEREZ ANA,T2,3,0,40,,,C1,O2,\r\n"
    "R9, No ubicado,T2,4,4,1,,,C1,O2,\r\n";

// Drives the report from its device dialog to its preview over four known novelties. Their hours
// add up to 1.5 + 2 + 0 + 4 = 7.5 and their values to 10 + 20.25 + 40 + 1 = 71.25, the grand
// totals expected below; a row added here changes most of the expected texts.
class Nom2204vTest : public testing::ModuleFixture {
 protected:
  void SetUp() override {
    // The comma in the second surname is deliberate data: the text file prints it as it stands,
    // while the export separates its columns by semicolons.
    Sql("INSERT INTO EMP (EMPLEADO, APELLIDO, NOMBRE, DOCTO_IDENT, TIPO_NOM, CLASE_NOM) VALUES "
        "('R1', 'PEREZ', 'ANA', 'D1', '99', '01'), ('R2', 'GOMEZ, JR', 'LUIS', 'D2', '99', '01')");
    Sql("INSERT INTO CPT (CONCEPTO, DESCRIPCION, TIPO, PRIORIDAD, POL_PERIOD) VALUES "
        "('T1', 'HORAS EXTRA', 'D', 1, ''), ('T2', 'BONO', 'D', 2, '')");
    // Concepts T1, T1, T2 over two employees, and one of an employee that
    // the employee table does not hold.
    Sql("INSERT INTO NVN (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, ENVIO, EMPLEADO, CONCEPTO, NUMERO, HORAS, "
        "VALOR, "
        "CCOSTO, OFICIO) VALUES "
        "('99', '01', '2026', '12', '01', '01', 'R1', 'T1', 1, 1.5, 10, 'C1', 'O1'),"
        "('99', '01', '2026', '12', '01', '01', 'R2', 'T1', 2, 2, 20.25, 'C2', 'O1'),"
        "('99', '01', '2026', '12', '01', '01', 'R1', 'T2', 3, 0, 40, 'C1', 'O2'),"
        "('99', '01', '2026', '12', '01', '01', 'R9', 'T2', 4, 4, 1, 'C1', 'O2')");
    // The structure keeps the kind as "Ccosto", the criteria name it "CCosto".
    Sql("INSERT INTO DTS (INDICE, CODIGO, DESCRIPCION) VALUES ('Ccosto', 'C1', 'CENTRO UNO')");
    Sql("INSERT INTO DTX (INDICE, CODIGO, COMPANIA, DESCRIPCION) VALUES ('Ccosto', 'C1', '01', 'CENTRO "
        "UNO')");
    // The report takes its condition, order, type and company from these globals when it runs, so
    // a test changes them before RunReport. The condition goes in without the word WHERE.
    module_->GLO.FILTRADO = "TIPO_NOM = '99' AND CLASE_NOM = '01'";
    module_->GLO.ORDEN = "ORDER BY CONCEPTO, EMPLEADO";
    module_->GLO.TIPO_INF = "Concepto";
    module_->GLO.EMPRESA = "EMPRESA DEMO";
  }

  // Opens the report, answers the device dialog with `destination` and the
  // output file `base`, and keeps the response once the run ends.
  void RunReport(const std::string& destination, const std::string& base = "NOV") {
    // Drops the previous run's answer; a new one is stored only when the report returns, which for
    // a completed run is after its preview closes.
    response_ = 0;
    module_->procedures().Register("Test:Report", [this](ThreadContext& t, const ProcedureArgs&) {
      module_->procedures().Call(t, std::string(kNom2204vProcedure));
      response_ = t.GlobalResponse;
    });
    Open("Test:Report");
    // A failed ASSERT leaves this helper only; the calling test goes on to its own checks.
    ASSERT_NE(screen_->TopWindow(), nullptr);
    ASSERT_EQ(screen_->Type("?ZEB:DESTINO", destination), "");
    ASSERT_EQ(screen_->Type("?ZEB:TMPFILE", base), "");
    // When the press returns, the run has either ended or stopped at its next window, so the tests
    // look at the screen without waiting.
    ASSERT_EQ(screen_->Press("?OK"), "");
  }
  // The run's preview is the top window.
  void ExpectPreview() {
    ASSERT_NE(screen_->TopWindow(), nullptr);
    ASSERT_EQ(screen_->TopWindow()->title, report::kPreviewTitle);
  }
  // Closes the run's preview, which ends the run.
  void ClosePreview() {
    ExpectPreview();
    ASSERT_EQ(screen_->Press(report::kPreviewClose), "");
  }
  // Runs the report into its preview and closes it.
  void RunThroughPreview(const std::string& destination, const std::string& base = "NOV") {
    RunReport(destination, base);
    ClosePreview();
  }

  // The rows of a page file as "text|text|..." by height on the page.
  static std::vector<std::string> Rows(const fs::path& file) {
    // Keyed by the vertical position, so the rows come out from top to bottom whatever the order
    // of the items in the file; texts at the same height join in file order.
    std::map<int, std::string> rows;
    std::optional<report::Page> page = report::ReadWmfFile(file);
    EXPECT_TRUE(page) << file;
    if (!page) return {};
    for (const auto& item : page->items)
      if (const auto* t = std::get_if<report::PageText>(&item)) {
        std::string& row = rows[t->y];
        // The bar goes between texts, not before the first: "Total" and "BONO" give "Total|BONO".
        // A total without a description is expected as "Total|3.5000|30.25", with no empty place
        // between the bars.
        row += (row.empty() ? "" : "|") + std::string(Trim(t->text));
      }
    std::vector<std::string> out;
    for (auto& [y, row] : rows) out.push_back(row);
    return out;
  }
  // The group footers of a page file.
  static std::vector<std::string> Totals(const fs::path& file) {
    std::vector<std::string> out;
    // "Total General" begins the same way, so the grand total comes last in the list.
    for (const std::string& row : Rows(file))
      if (row.rfind("Total", 0) == 0) out.push_back(row);
    return out;
  }

  // The report's GlobalResponse, written by the Test:Report procedure after the report has
  // returned.
  uint8_t response_ = 0;
};

TEST_F(Nom2204vTest, EachReportTypeGroupsItsRowsWithTheirTotalsAndTheGrandTotal) {
  // By concept, T1 gives 1.5 + 2 = 3.5 hours and 10 + 20.25 = 30.25, T2 gives 0 + 4 = 4 and 40 + 1
  // = 41. By cost center, C1 takes three rows: 1.5 + 0 + 4 = 5.5 hours and 10 + 40 + 1 = 51. A
  // type the report does not know, "Otro", puts all rows into one group named "No ubicado".
  struct Case {
    const char* type;
    const char* order;
    std::vector<std::string> totals;
  } cases[] = {
      {"Concepto",
       "ORDER BY CONCEPTO, EMPLEADO",
       {"Total|HORAS EXTRA|3.5000|30.25", "Total|BONO|4.0000|41.00", "Total General|7.5000|71.25"}},
      {"Empleado",
       "ORDER BY EMPLEADO, CONCEPTO",
       {"Total|PEREZ ANA|1.5000|50.00", "Total|GOMEZ, JR LUIS|2.0000|20.25", "Total|No ubicado|4.0000|1.00",
        "Total General|7.5000|71.25"}},
      {"Oficio",
       "ORDER BY OFICIO",
       {"Total|3.5000|30.25", "Total|4.0000|41.00", "Total General|7.5000|71.25"}},
      {"Envio", "ORDER BY ENVIO, EMPLEADO", {"Total|LOTE UNO|7.5000|71.25", "Total General|7.5000|71.25"}},
      {"Otro", "ORDER BY CONCEPTO", {"Total|No ubicado|7.5000|71.25", "Total General|7.5000|71.25"}},
      // A dimension: its value in the row and the description of its
      // structure row; C2 has none.
      {"CCosto",
       "ORDER BY CCOSTO, EMPLEADO",
       {"Total|CENTRO UNO|5.5000|51.00", "Total|2.0000|20.25", "Total General|7.5000|71.25"}},
  };
  // An update, so it relies on the base fixture holding the row of ENVIO '01'.
  Sql("UPDATE ENV SET DESCRIPCION = 'LOTE UNO' WHERE ENVIO = '01'");
  for (const Case& c : cases) {
    module_->GLO.TIPO_INF = c.type;
    module_->GLO.ORDEN = c.order;
    // The type is part of the base name, giving files such as TConcepto001.wmf, so no case can
    // read the pages of another.
    RunThroughPreview("MetaFile", std::string("T") + c.type);
    EXPECT_EQ(response_, response::kCompleted) << c.type;
    EXPECT_EQ(Totals(folder_ / (std::string("T") + c.type + "001.wmf")), c.totals) << c.type;
  }
}

TEST_F(Nom2204vTest, TheTextFileHoldsOneLineOfTenFieldsPerNoveltyInPrintOrder) {
  // Typed in lower case here and as "Archivo" in other tests; both must choose the text file.
  RunThroughPreview("archivo");
  EXPECT_EQ(response_, response::kCompleted);
  // A line holds employee, name, concept, number, hours, value, two fields that are empty in the
  // fixture, CCOSTO and OFICIO. A comma follows each field, hence the one at the end of the line.
  EXPECT_EQ(Slurp(folder_ / "NOV.zut"), kFixtureTextLines);
  // The index belongs to the page files, so a run to the text file must not make one.
  EXPECT_FALSE(fs::exists(folder_ / "NOV.wqe"));
}

TEST_F(Nom2204vTest, TheConditionReachesTheDatabaseAsComposedInItsOwnLetterCase) {
  // Lower case codes beside the fixture's R1 and T1. If the condition were put into upper case on
  // its way, the two T1 rows would print instead of this one.
  Sql("INSERT INTO NVN (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, ENVIO, EMPLEADO, CONCEPTO, NUMERO, HORAS, "
      "VALOR) "
      "VALUES ('99', '01', '2026', '12', '01', '01', 'r1', 't1', 5, 1, 2)");
  module_->GLO.FILTRADO = "TIPO_NOM = '99' AND CLASE_NOM = '01' AND CONCEPTO = 't1'";
  RunThroughPreview("Archivo");
  // The name is " No ubicado" although an employee R1 exists, so the employee lookup tells r1 from
  // R1 too.
  EXPECT_EQ(Slurp(folder_ / "NOV.zut"), "r1, No ubicado,t1,5,1,2,,,,,\r\n");
}

// The run reads the employee's name and the group's description with the
// novelties; a condition that cannot carry them (its own compound query)
// still gets them, read by key.
TEST_F(Nom2204vTest, AConditionOfItsOwnCompoundQueryStillPrintsNamesAndDescriptions) {
  // Both halves of a UNION ALL must return the same number of columns, so name columns added to
  // the first SELECT alone would make the statement fail. The halves pick T1 and T2, together the
  // fixture's same four rows, and the order applies to the whole.
  module_->GLO.FILTRADO =
      "TIPO_NOM = '99' AND CONCEPTO = 'T1' UNION ALL SELECT * FROM NVN WHERE TIPO_NOM = '99' AND CONCEPTO = "
      "'T2'";
  RunThroughPreview("Archivo");
  EXPECT_EQ(response_, response::kCompleted);
  EXPECT_EQ(Slurp(folder_ / "NOV.zut"), kFixtureTextLines);
  RunThroughPreview("MetaFile");
  EXPECT_EQ(response_, response::kCompleted);
  EXPECT_EQ(Totals(folder_ / "NOV001.wmf"),
            (std::vector<std::string>{"Total|HORAS EXTRA|3.5000|30.25", "Total|BONO|4.0000|41.00",
                                      "Total General|7.5000|71.25"}));
}

TEST_F(Nom2204vTest, PageFilesAreNumberedStampedAndListedInTheIndex) {
  module_->GLO.SALTO = 1;  // a page per concept
  RunReport("MetaFile");
  // The copies and the index are made before the preview shows.
  ExpectPreview();
  // The index is a fixed first line and then one file name per page in page order, each line ended
  // by CR and LF.
  EXPECT_EQ(Slurp(folder_ / "NOV.wqe"),
            std::string(kReportIndexFirstLine) + "\r\nNOV001.wmf\r\nNOV002.wmf\r\n");
  // The first page already carries the total of 2, so the stamp needs the page count of the whole
  // run.
  EXPECT_EQ(Rows(folder_ / "NOV001.wmf").front(), "EMPRESA DEMO|Informe de Novedades|Pagina 1 de 2");
  EXPECT_EQ(Rows(folder_ / "NOV002.wmf").front(), "EMPRESA DEMO|Informe de Novedades|Pagina 2 de 2");
  EXPECT_EQ(Totals(folder_ / "NOV002.wmf"),
            (std::vector<std::string>{"Total|BONO|4.0000|41.00", "Total General|7.5000|71.25"}));
  // Two concepts make two pages; the grand total shares the last one and does not start a third.
  EXPECT_FALSE(fs::exists(folder_ / "NOV003.wmf"));
  ClosePreview();
  EXPECT_EQ(response_, response::kCompleted);
}

// The PDF the last file handed to the clerk is: one page per report page.
void ExpectReportPdf(const std::vector<std::string>& opened, int pages) {
  // back() on an empty list is undefined, so the helper has to stop here.
  ASSERT_FALSE(opened.empty());
  fs::path pdf = opened.back();
  EXPECT_EQ(pdf.filename(), kReportPdfName);
  std::string bytes = Slurp(pdf);
  // A PDF starts with these characters, and the /Count entry of its page tree holds the number of
  // pages, which spares the test a PDF parser.
  EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
  EXPECT_NE(bytes.find("/Count " + std::to_string(pages)), std::string::npos);
}

TEST_F(Nom2204vTest, ThePrinterGetsThePdfOfTheStampedPagesWhenThePreviewPrints) {
  module_->GLO.SALTO = 1;
  // No printer is named in this test, so printing hands a PDF to the clerk's side, seen in
  // OpenedFiles. Nom2204vPrintTest covers the runs where a name sends it to lp.
  RunReport("Impresora");
  ExpectPreview();
  EXPECT_TRUE(screen_->OpenedFiles().empty()) << "nothing prints before the clerk chooses to";
  ASSERT_EQ(screen_->Press(report::kPreviewPrint), "");
  ExpectReportPdf(screen_->OpenedFiles(), 2);
  ClosePreview();
  EXPECT_EQ(response_, response::kCompleted);
}

// The PNG image's width in pixels.
int ImageWidth(const std::string& png) { return report::LoadPng(png).width; }

TEST_F(Nom2204vTest, ThePreviewShowsOnePageAtATimeZoomsAndPrints) {
  module_->GLO.SALTO = 1;  // two pages
  RunReport("Pantalla");
  ExpectPreview();
  // The image control's text is the path of the PNG on show. Both lambdas look their control up on
  // each call, so they give the state after the latest command.
  auto shown = [&] { return screen_->Find(report::kPreviewImage)->text; };
  auto page_text = [&] { return screen_->Find(report::kPreviewPageText)->text; };
  EXPECT_EQ(page_text(), "Página 1 de 2");
  std::string first = shown();
  // 11 inches at 96 dots an inch.
  EXPECT_EQ(ImageWidth(first), 1056);
  // The buttons stop at the ends: no previous page on page 1 here, no next page on page 2 below.
  EXPECT_TRUE(screen_->Find(report::kPreviewPrevious)->disabled());

  ASSERT_EQ(screen_->Press(report::kPreviewNext), "");
  EXPECT_EQ(page_text(), "Página 2 de 2");
  EXPECT_NE(shown(), first);
  EXPECT_TRUE(screen_->Find(report::kPreviewNext)->disabled());
  // Zooming must keep the current page, so the text is read again before the width.
  ASSERT_EQ(screen_->Type(report::kPreviewZoom, "200 %"), "");
  EXPECT_EQ(page_text(), "Página 2 de 2");
  // 200 % doubles the width: 11 * 96 * 2 = 2112 pixels.
  EXPECT_EQ(ImageWidth(shown()), 2112);
  ASSERT_EQ(screen_->Press(report::kPreviewPrevious), "");
  EXPECT_EQ(page_text(), "Página 1 de 2");
  // The zoom holds when the page changes; a return to 1056 would mean that it was reset.
  EXPECT_EQ(ImageWidth(shown()), 2112);

  ASSERT_EQ(screen_->Press(report::kPreviewPrint), "");
  ExpectReportPdf(screen_->OpenedFiles(), 2);
  ASSERT_EQ(screen_->TopWindow()->title, report::kPreviewTitle) << "printing leaves the preview open";

  // The path has to be read while the preview is open, since the control goes with its window.
  std::string image = shown();
  ASSERT_EQ(screen_->Press(report::kPreviewClose), "");
  EXPECT_EQ(response_, response::kCompleted);
  EXPECT_FALSE(fs::exists(fs::path(image).parent_path())) << "the images go with the preview";
}

// The files of the clerk's folder whose names begin with `prefix`.
std::vector<std::string> FilesStartingWith(const fs::path& folder, std::string_view prefix) {
  // A directory is listed in no fixed order, so callers look at the number of names and not at
  // their sequence.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind(prefix, 0) == 0) names.push_back(e.path().filename().string());
  return names;
}

TEST_F(Nom2204vTest, ExportacionWritesThePrintedRowsFromASpoolThatGoesWithThePreview) {
  // Every destination's preview exports the rows.
  for (const char* destination : {"Pantalla", "MetaFile"}) {
    SCOPED_TRACE(destination);
    // Each pass exports to a name of its own, so the second cannot pass on the file left by the
    // first.
    std::string exported = std::string("filas-") + destination + ".txt";
    RunReport(destination);
    ExpectPreview();
    EXPECT_EQ(FilesStartingWith(folder_, "export-").size(), 1u) << "the rows wait in a spool file";

    ASSERT_EQ(screen_->Press(kReportExportCommand), "");
    ASSERT_EQ(screen_->TopWindow()->title,
              std::string(kExportTitle) + " - " + std::string(kReportExportTitle));
    // This format writes a header line and separates the columns by semicolons. The group's code
    // and description come before the row's own columns, so T1 appears twice in a line.
    ASSERT_EQ(screen_->Type("?EXP:FORMATO", "Texto ASCII"), "");
    // A bare name lands in the clerk's folder, where the file is read below.
    ASSERT_EQ(screen_->Type("?EXP:ARCHIVO", exported), "");
    ASSERT_EQ(screen_->Press("?OK"), "");
    ASSERT_EQ(screen_->TopWindow()->title, report::kPreviewTitle);
    // Every printed row in print order; the dates are empty in the fixture.
    EXPECT_EQ(Slurp(folder_ / exported),
              "campo;descripcion;EMPLEADO;apeNmb;CONCEPTO;HORAS;VALOR;FECHA DEL PERIODO DE LIQUIDACIóN;"
              "FECHA DE GRABACIóN;CENTRO DE COSTO\r\n"
              "T1;HORAS EXTRA;R1;PEREZ ANA;T1;1.5;10;;;C1\r\n"
              "T1;HORAS EXTRA;R2;GOMEZ, JR LUIS;T1;2;20.25;;;C2\r\n"
              "T2;BONO;R1;PEREZ ANA;T2;0;40;;;C1\r\n"
              "T2;BONO;R9; No ubicado;T2;4;1;;;C1\r\n");
    // The finished export is also opened for the clerk, under the name that was typed.
    ASSERT_FALSE(screen_->OpenedFiles().empty());
    EXPECT_EQ(fs::path(screen_->OpenedFiles().back()).filename(), exported);

    ClosePreview();
    EXPECT_EQ(response_, response::kCompleted);
    // The spool has to outlast the export, as the preview may export again, and goes only when the
    // preview closes.
    EXPECT_TRUE(FilesStartingWith(folder_, "export-").empty());
    EXPECT_TRUE(FilesStartingWith(folder_, "preview-").empty());
  }
}

TEST_F(Nom2204vTest, EmailSendsThePageCopiesListedInTheIndex) {
  // For this destination the first window after the device dialog is the mail form, not the
  // preview.
  RunReport("email");
  ASSERT_NE(screen_->TopWindow(), nullptr);
  EXPECT_EQ(screen_->TopWindow()->title, kMailTitle);
  ASSERT_EQ(screen_->Type("?PARA", "ana@example.com"), "");
  // The expected message is announced before the press, because it comes up while the press is
  // still being handled.
  screen_->ExpectMessage(std::string(kMailOutboxText), kButtonOk);
  ASSERT_EQ(screen_->Press("?OK"), "");
  // The preview follows the mail.
  ExpectPreview();
  // The mail is written as a file into the outbox folder, and one run must leave exactly one.
  std::vector<fs::path> mails;
  for (const auto& e : fs::directory_iterator(folder_ / kOutboxFolder)) mails.push_back(e.path());
  ASSERT_EQ(mails.size(), 1u);
  // The attachment keeps the page file's own name, the one that the index lists.
  EXPECT_NE(Slurp(mails[0]).find("filename=\"NOV001.wmf\""), std::string::npos);
  EXPECT_TRUE(fs::exists(folder_ / "NOV.wqe"));
  ClosePreview();
  EXPECT_EQ(response_, response::kCompleted);
}

TEST_F(Nom2204vTest, DiscoWritesThePrintStreamToTheNamedFileWhenThePreviewPrints) {
  // For Disco the typed name is the whole file name with its extension; the page and text
  // destinations add their own endings to a base name such as NOV.
  RunReport("Disco", "NOV.pdf");
  ExpectPreview();
  EXPECT_FALSE(fs::exists(folder_ / "NOV.pdf")) << "nothing prints before the clerk chooses to";
  ASSERT_EQ(screen_->Press(report::kPreviewPrint), "");
  EXPECT_EQ(Slurp(folder_ / "NOV.pdf").rfind("%PDF-", 0), 0u);
  // No partial file may stay behind beside the finished one.
  EXPECT_FALSE(fs::exists(folder_ / "NOV.pdf.part"));
  EXPECT_TRUE(screen_->OpenedFiles().empty()) << "the print stream went to the file";
  ClosePreview();
  EXPECT_EQ(response_, response::kCompleted);
}

TEST_F(Nom2204vTest, CancelInTheMiddleOfTheRunLeavesNoOutput) {
  // 5000 more rows keep the run going long enough for Cancel to get in. They match the fixture's
  // condition and differ from its rows in ENVIO '02'.
  Sql("INSERT INTO NVN (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, ENVIO, EMPLEADO, CONCEPTO, NUMERO, HORAS, "
      "VALOR) "
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
      "SELECT '99', '01', '2026', '12', '01', '02', 'R1', 'T1', i, 1, 1 FROM n");
  // RunReport does not fit here: its press of OK returns only when the run has stopped, too late
  // to cancel it.
  module_->procedures().Register("Test:Report", [this](ThreadContext& t, const ProcedureArgs&) {
    module_->procedures().Call(t, std::string(kNom2204vProcedure));
    response_ = t.GlobalResponse;
  });
  Open("Test:Report");
  ASSERT_EQ(screen_->Type("?ZEB:DESTINO", "Archivo"), "");
  ASSERT_EQ(screen_->Type("?ZEB:TMPFILE", "NOV"), "");
  // The dialog's OK starts the run; Cancel gets in at one of its yields.
  ASSERT_EQ(screen_->PressDuringRun(kGetDevTitle, "?OK"), "");
  // Tells that the progress window has been seen; the press on its Cancel comes after the loop.
  bool pressed = false;
  // The run goes on beside the test, so the window is polled for: up to 500 tries 5 ms apart,
  // about 2.5 seconds.
  for (int i = 0; i < 500 && !pressed; ++i) {
    for (const std::string& title : screen_->WindowTitles())
      if (title == kReportProgressTitle) pressed = true;
    if (!pressed) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(pressed);
  ASSERT_EQ(screen_->PressDuringRun(kReportProgressTitle, kProgressCancelControl), "");
  // The response and the files may be read only once the run has come to rest.
  ASSERT_TRUE(screen_->Settle());
  EXPECT_EQ(response_, response::kCancelled);
  EXPECT_FALSE(fs::exists(folder_ / "NOV.zut"));
  EXPECT_EQ(screen_->FindWindow(report::kPreviewTitle), nullptr);
}

TEST_F(Nom2204vTest, ACancelledDialogAFailedStatementOrAFileOutsideTheFolderLeaveNoOutput) {
  // Registered by hand because RunReport would press OK, and the first check needs Cancel.
  module_->procedures().Register("Test:Report", [this](ThreadContext& t, const ProcedureArgs&) {
    module_->procedures().Call(t, std::string(kNom2204vProcedure));
    response_ = t.GlobalResponse;
  });
  Open("Test:Report");
  ASSERT_EQ(screen_->Press("?Cancel"), "");
  EXPECT_EQ(response_, response::kCancelled);

  // A file name that climbs out of the folder is refused after OK; the message repeats it as
  // typed, and the report answers as if cancelled.
  screen_->ExpectMessage(std::string(kReportBadFileText) + "../NOV", kButtonOk);
  RunReport("Archivo", "../NOV");
  EXPECT_EQ(response_, response::kCancelled);

  // The dialog accepts this condition; it is the database that rejects the column, so this covers
  // a failure after the run has begun.
  module_->GLO.FILTRADO = "NO_SUCH_COLUMN = 1";
  screen_->ExpectMessage("NO_SUCH_COLUMN", kButtonOk);
  RunReport("Archivo");
  EXPECT_EQ(response_, response::kCancelled);
  EXPECT_EQ(screen_->FindWindow(report::kPreviewTitle), nullptr);
  ASSERT_FALSE(screen_->ClipboardTexts().empty());
  // The failed statement goes to the clipboard word for word, spaces included, with the condition
  // and the order where the report put them.
  EXPECT_EQ(screen_->ClipboardTexts().back(),
            " SELECT * FROM NVN  WHERE NO_SUCH_COLUMN = 1 ORDER BY CONCEPTO, EMPLEADO");

  // Collects what the three attempts left behind, both files named after the typed base and the
  // run's own files beginning with "report-".
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(folder_)) {
    std::string name = e.path().filename().string();
    if (name.find("NOV") != std::string::npos || name.rfind("report-", 0) == 0) left.push_back(name);
  }
  // The text after << is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(left.empty()) << left.front();
}

// A fake lp first in PATH for the test: it records its arguments, one a
// line, keeps a copy of the file it was given, and fails when told to.
class FakeLp {
 public:
  // The script writes its arguments before it looks for the "fail" mark, so a failing call is
  // recorded as well. It takes the last argument for the file to print and copies it, which keeps
  // the content even if the caller deletes the original.
  explicit FakeLp(const fs::path& folder) : bin_(folder / "bin") {
    fs::create_directories(bin_);
    std::ofstream script(bin_ / "lp");
    script << "#!/bin/sh\n"
           << "printf '%s\\n' \"$@\" > '" << (bin_ / "args").string() << "'\n"
           << "for a; do last=$a; done\n"
           << "cp \"$last\" '" << (bin_ / "printed.pdf").string() << "'\n"
           << "if [ -e '" << (bin_ / "fail").string() << "' ]; then\n"
           << "  echo 'lp: The printer or class does not exist.' >&2; exit 1\n"
           << "fi\n";
    // Closed so that the whole script is on disk before it is run.
    script.close();
    ::chmod((bin_ / "lp").c_str(), 0755);
    // The old PATH stays behind the new entry, because the script itself needs cp, and it is kept
    // for the destructor to put back.
    const char* path = std::getenv("PATH");
    saved_path_ = path != nullptr ? path : "";
    ::setenv("PATH", (bin_.string() + ":" + saved_path_).c_str(), 1);
  }
  ~FakeLp() { ::setenv("PATH", saved_path_.c_str(), 1); }

  // The arguments of the last call; empty when lp was not called.
  std::vector<std::string> Args() {
    std::vector<std::string> args;
    std::ifstream in(bin_ / "args");
    for (std::string line; std::getline(in, line);) args.push_back(line);
    // Reading clears the record, so the next call tells only about prints made since this one.
    fs::remove(bin_ / "args");
    return args;
  }
  std::string Printed() { return testing::FileBytes(bin_ / "printed.pdf"); }
  // The mark is a file that nothing here removes, so later prints in the same test fail as well,
  // not just the next.
  void FailNext() { std::ofstream(bin_ / "fail").put('1'); }

 private:
  fs::path bin_;
  std::string saved_path_;
};

// Runs the report with the fake lp in front of any real one, so nothing reaches a printer and the
// tests can read the command line and the printed bytes.
class Nom2204vPrintTest : public Nom2204vTest {
 protected:
  void SetUp() override {
    Nom2204vTest::SetUp();
    // Needs the folder that the base SetUp prepares, so it comes second.
    lp_ = std::make_unique<FakeLp>(folder_);
  }
  void TearDown() override {
    Nom2204vTest::TearDown();
    // Taken down in the reverse order of SetUp: the fake stays in PATH until the base fixture is
    // done.
    lp_.reset();
  }
  void RunPrinter(const std::string& destination, const std::string& printer,
                  const std::string& base = "NOV") {
    // Set before the dialog opens, because RunReport types only the destination and the file name.
    module_->ZEB.GENPRINT = printer;
    RunReport(destination, base);
  }
  // Runs the report into its preview, prints from there and closes it.
  void PrintThroughPreview(const std::string& destination, const std::string& printer,
                           const std::string& base = "NOV") {
    RunPrinter(destination, printer, base);
    ExpectPreview();
    // Checks that the run alone did not print, and clears the record, so the next Args() holds the
    // preview's print alone.
    EXPECT_TRUE(lp_->Args().empty()) << "nothing prints before the clerk chooses to";
    ASSERT_EQ(screen_->Press(report::kPreviewPrint), "");
    ClosePreview();
  }
  std::unique_ptr<FakeLp> lp_;
};

TEST_F(Nom2204vPrintTest, APrinterNamedHereGetsThePdfThroughLp) {
  // The printer of the settings, which serves the runs that name none.
  module_->IniManager.Update(report::kPrinterSection, report::kPrinterNameEntry, "OFICINA");
  // An empty name falls back to OFICINA and a typed one wins over it. Copies are passed only above
  // one: the third case calls lp with -d PLANTA_2 -n 3 and the file, which makes five arguments.
  struct Case {
    const char* printer;  // typed in the dialog
    int copies;
    std::vector<std::string> args;  // before the file
  } cases[] = {
      {"", 1, {"-d", "OFICINA"}},
      {"PLANTA_2", 1, {"-d", "PLANTA_2"}},
      {"PLANTA_2", 3, {"-d", "PLANTA_2", "-n", "3"}},
  };
  for (const Case& c : cases) {
    module_->ZEB.NCOPIAS = c.copies;
    // The list of opened files lasts through the loop, so each pass compares with the count at its
    // start.
    size_t opened = screen_->OpenedFiles().size();
    PrintThroughPreview("Impresora", c.printer);
    EXPECT_EQ(response_, response::kCompleted) << c.printer;
    std::vector<std::string> args = lp_->Args();
    ASSERT_EQ(args.size(), c.args.size() + 1) << c.printer;
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.end() - 1), c.args);
    // An absolute path begins with a slash, so lp cannot take the file name for an option.
    EXPECT_TRUE(fs::path(args.back()).is_absolute()) << args.back();
    EXPECT_EQ(lp_->Printed().rfind("%PDF-", 0), 0u);
    EXPECT_EQ(screen_->OpenedFiles().size(), opened) << "printed here, not handed to the browser";
  }
}

TEST_F(Nom2204vPrintTest, APrinterThatFailsOrANameThatIsNoPrinterIsShownAndNothingPrints) {
  // A failed print is shown in the preview, which stays open for another try.
  lp_->FailNext();
  // The message is made of the fixed text, the printer's name and what lp wrote to its error
  // output, so the clerk reads lp's own reason.
  screen_->ExpectMessage(
      std::string(report::kPrintFailedText) + "PLANTA: lp: The printer or class does not exist.", kButtonOk);
  RunPrinter("Impresora", "PLANTA");
  ExpectPreview();
  ASSERT_EQ(screen_->Press(report::kPreviewPrint), "");
  // Shows that lp was really called and failed, not that the name was refused beforehand. It also
  // empties the record for the checks in the loop below.
  EXPECT_FALSE(lp_->Args().empty());
  ClosePreview();
  EXPECT_EQ(response_, response::kCompleted) << "the report ran; only its print failed";

  // A name that lp would take for an option, or with a control character, is
  // refused before the run.
  for (const char* name : {"-oraw", "-h evil:631", "PLANTA\tB"}) {
    screen_->ExpectMessage(std::string(report::kBadPrinterText) + name, kButtonOk);
    RunPrinter("Impresora", name);
    // Unlike the failed print above, a refused name cancels the report itself, so there is neither
    // a preview nor a call to lp.
    EXPECT_EQ(response_, response::kCancelled) << name;
    EXPECT_EQ(screen_->FindWindow(report::kPreviewTitle), nullptr) << name;
    EXPECT_TRUE(lp_->Args().empty()) << name;
  }
  EXPECT_TRUE(screen_->OpenedFiles().empty());
}

TEST_F(Nom2204vPrintTest, WithoutCupsTheNamedPrinterIsLeftToTheClerksBrowser) {
  // Dropping the fake first puts the real PATH back, so that is the value saved below.
  lp_.reset();
  const char* path = std::getenv("PATH");
  // Copied into a string, because the pointer from getenv may no longer be valid after setenv.
  std::string saved = path != nullptr ? path : "";
  ::setenv("PATH", "/nonexistent", 1);
  // PATH now names a folder that does not exist, so a real lp installed on the machine is not
  // found either.
  RunPrinter("Impresora", "PLANTA");
  ExpectPreview();
  ASSERT_EQ(screen_->Press(report::kPreviewPrint), "");
  ::setenv("PATH", saved.c_str(), 1);
  ClosePreview();
  EXPECT_EQ(response_, response::kCompleted);
  // A single file was opened, the report's PDF: the named printer is neither an error nor a reason
  // to drop the print.
  ASSERT_EQ(screen_->OpenedFiles().size(), 1u);
  EXPECT_EQ(fs::path(screen_->OpenedFiles().back()).filename(), kReportPdfName);
}

TEST_F(Nom2204vPrintTest, TheDiskSwitchHoldsForItsRunOnly) {
  module_->IniManager.Update(report::kPrinterSection, report::kPrinterNameEntry, "OFICINA");
  // An existing file of that name is replaced by the run's print stream.
  std::ofstream(folder_ / "NOV.pdf") << "old";
  // The stream goes to the file although a printer is named here and another one in the settings.
  RunPrinter("Disco", "GENERICA", "NOV.pdf");
  ExpectPreview();
  EXPECT_EQ(Slurp(folder_ / "NOV.pdf"), "old") << "the file is written when the preview prints";
  ASSERT_EQ(screen_->Press(report::kPreviewPrint), "");
  EXPECT_EQ(Slurp(folder_ / "NOV.pdf").rfind("%PDF-", 0), 0u);
  ClosePreview();
  EXPECT_EQ(response_, response::kCompleted);
  // After the disk run the saved printer is the one from the settings, not the GENERICA of that
  // run.
  EXPECT_EQ(Clip(module_->ZEB.SAVPRINTER.value()), "OFICINA");
  EXPECT_TRUE(lp_->Args().empty()) << "the print stream went to the file";

  // The next runs print where they did before: the preview's print of the
  // screen and of the printer go to the printer, never to the file.
  fs::remove(folder_ / "NOV.pdf");
  for (const char* destination : {"Pantalla", "Impresora"}) {
    // The file name stays the same as in the disk run, so a switch left on would create NOV.pdf
    // again and fail the last check.
    PrintThroughPreview(destination, "", "NOV.pdf");
    EXPECT_EQ(response_, response::kCompleted) << destination;
    std::vector<std::string> args = lp_->Args();
    ASSERT_FALSE(args.empty()) << destination;
    // The first argument is -d, so the second is the printer's name; no name was typed, hence the
    // one from the settings.
    EXPECT_EQ(args[1], "OFICINA") << destination;
  }
  EXPECT_FALSE(fs::exists(folder_ / "NOV.pdf"));
}

TEST_F(Nom2204vTest, OutputNamesThatLeaveTheClerksFolderAreRefused) {
  // A folder beside the clerk's, named by the process id so that parallel runs do not meet.
  fs::path outside = folder_.parent_path() / ("koru_out_" + std::to_string(::getpid()));
  fs::create_directories(outside);
  std::error_code ec;
  // Both links have harmless names inside the folder but lead out of it. The target of the second
  // does not exist yet, so writing through it would create NOV.pdf outside.
  fs::create_symlink(outside, folder_ / "fuera", ec);
  fs::create_symlink(outside / "NOV.pdf", folder_ / "enlace.pdf", ec);
  // The ways out are a parent step, an absolute path, a linked folder, a linked file, a backslash
  // used as a separator and a drive letter. Each is refused with the name shown as typed.
  struct Case {
    const char* destination;
    const char* base;
    const char* refused;  // the name the message shows
  } cases[] = {
      {"Disco", "../NOV.pdf", "../NOV.pdf"},       {"Disco", "/tmp/NOV.pdf", "/tmp/NOV.pdf"},
      {"Disco", "fuera/NOV.pdf", "fuera/NOV.pdf"}, {"Disco", "enlace.pdf", "enlace.pdf"},
      {"MetaFile", "fuera\\NOV", "fuera\\NOV"},    {"Archivo", "C:\\NOV", "C:\\NOV"},
  };
  for (const Case& c : cases) {
    screen_->ExpectMessage(std::string(kReportBadFileText) + c.refused, kButtonOk);
    RunReport(c.destination, c.base);
    EXPECT_EQ(response_, response::kCancelled) << c.destination << " " << c.base;
  }
  // The messages alone would not prove it: a file written through a link would show up here.
  EXPECT_TRUE(fs::is_empty(outside));
  fs::remove_all(outside, ec);
}

// The logo is read only from the module's picture folder.
class Nom2204vLogoTest : public Nom2204vTest {
 protected:
  // Adds a picture inside the folder, one outside it, a link that leads to the outside one, and a
  // file that is not a picture.
  void SetUp() override {
    Nom2204vTest::SetUp();
    pictures_ = folder_ / "imagenes";
    fs::create_directories(pictures_ / "sub");
    module_->SetPictureFolder(pictures_);
    WritePng(pictures_ / "sub" / "logo.png", 200, 300);
    // A readable picture, so its refusal can come only from where it lies.
    WritePng(folder_ / "ajeno.png", 4, 4);
    std::error_code ec;
    fs::create_symlink(folder_ / "ajeno.png", pictures_ / "enlace.png", ec);
    std::ofstream(pictures_ / "roto.png") << "not a picture";
  }
  // A red picture of `width` by `height` pixels.
  static void WritePng(const fs::path& file, int width, int height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    // Gives up the context's reference only; the surface lives on until its own destroy call.
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, file.c_str());
    cairo_surface_destroy(surface);
  }
  // The bitmaps of a page file.
  static std::vector<report::PageBitmap> Bitmaps(const fs::path& file) {
    std::vector<report::PageBitmap> out;
    std::optional<report::Page> page = report::ReadWmfFile(file);
    EXPECT_TRUE(page) << file;
    if (page)
      for (const auto& item : page->items)
        if (const auto* b = std::get_if<report::PageBitmap>(&item)) out.push_back(*b);
    return out;
  }
  fs::path pictures_;
};

TEST_F(Nom2204vLogoTest, TheNamedPictureInsideTheFolderReplacesTheBuiltInLogo) {
  module_->GLO.SALTO = 1;  // two pages
  // The 200 by 300 picture is stored at 66 by 87, the proportions of its place on the page, 656 by
  // 865 (1 to 1.32), and not its own 1 to 1.5. A path with ".." is accepted as long as it ends
  // inside the folder, and a missing file falls back to the built-in logo without a message.
  struct Case {
    const char* logo;
    int width, height;  // of the printed picture in pixels; 0: none printed
    bool red;           // the clerk's picture, not the built-in one
  } cases[] = {
      {"", 33, 44, false},
      {"sub\\logo.png", 66, 87, true},  // shrunk to what the control shows
      {"sub/../sub/logo.png", 66, 87, true},
      {"falta.png", 33, 44, false},  // not there: the built-in logo
  };
  for (const Case& c : cases) {
    module_->ZEB.LOGO = c.logo;
    RunThroughPreview("MetaFile", "L");
    EXPECT_EQ(response_, response::kCompleted) << c.logo;
    for (const char* page : {"L001.wmf", "L002.wmf"}) {
      std::vector<report::PageBitmap> bitmaps = Bitmaps(folder_ / page);
      ASSERT_EQ(bitmaps.size(), 1u) << c.logo;
      const report::PageBitmap& b = bitmaps.front();
      // Place and size on the page belong to the control, so they are the same for every picture;
      // only the pixels inside change.
      EXPECT_EQ((std::vector<int>{b.x, b.y, b.width, b.height}), (std::vector<int>{333, 417, 656, 865}));
      EXPECT_EQ(b.image.width, c.width) << c.logo;
      EXPECT_EQ(b.image.height, c.height) << c.logo;
      ASSERT_FALSE(b.image.rgb.empty());
      // The first three bytes are the first pixel, and full red without green or blue marks the
      // test's own picture.
      EXPECT_EQ(b.image.rgb[0] == 0xFF && b.image.rgb[1] == 0 && b.image.rgb[2] == 0, c.red) << c.logo;
    }
  }
}

TEST_F(Nom2204vLogoTest, ALogoOutsideTheFolderIsRefusedOnceAndTheReportRunsWithoutIt) {
  module_->GLO.SALTO = 1;
  for (const char* logo : {"../ajeno.png", "/etc/passwd", "enlace.png", "C:\\logo.bmp"}) {
    module_->ZEB.LOGO = logo;
    screen_->ExpectMessage(std::string(kReportLogoRefusedText) + logo, kButtonOk);
    // The picture is wanted on both pages, so counting the messages shows that the refusal is not
    // repeated for the second.
    size_t before = screen_->Messages().size();
    RunThroughPreview("MetaFile", "L");
    EXPECT_EQ(response_, response::kCompleted) << logo;
    EXPECT_EQ(screen_->Messages().size(), before + 1) << "said once for the run: " << logo;
    // A refused logo leaves its place empty; the built-in one steps in only for a name that is
    // empty, missing or unreadable.
    EXPECT_TRUE(Bitmaps(folder_ / "L001.wmf").empty()) << logo;
    EXPECT_TRUE(Bitmaps(folder_ / "L002.wmf").empty()) << logo;
  }
  // A file in the folder that is no picture: said, and the built-in logo.
  module_->ZEB.LOGO = "roto.png";
  screen_->ExpectMessage(std::string(kReportLogoUnreadableText) + "roto.png", kButtonOk);
  RunThroughPreview("MetaFile", "L");
  EXPECT_EQ(response_, response::kCompleted);
  // One bitmap on the page is the built-in logo, as a file that cannot be read has no pixels to
  // print.
  EXPECT_EQ(Bitmaps(folder_ / "L001.wmf").size(), 1u);
}

// The empty name, a leading dash that lp would read as an option, and control characters, among
// them the line feed and 0x7F, are refused. Letters, digits, an underscore and an @ pass.
TEST(PrinterNames, OnlyAPlainNameReachesLp) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {{"OFICINA", true}, {"Planta_2@srv", true}, {"", false},
               {"-d", false},     {"A\nB", false},        {"A\x7f", false}};
  for (const Case& c : cases) EXPECT_EQ(report::ValidPrinterName(c.name), c.valid) << c.name;
}

}  // namespace
}  // namespace koru

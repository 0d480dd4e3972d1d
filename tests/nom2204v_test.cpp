// The novelty report through the scripted screen: its groups and totals by
// report type, the text file's lines, the page files and their index, the
// page stamp, and no output after a cancelled dialog or a failed statement.
#include "capture/nom2204v.h"

#include <gtest/gtest.h>

#include <chrono>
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

class Nom2204vTest : public testing::ModuleFixture {
 protected:
  void SetUp() override {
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
    module_->GLO.FILTRADO = "TIPO_NOM = '99' AND CLASE_NOM = '01'";
    module_->GLO.ORDEN = "ORDER BY CONCEPTO, EMPLEADO";
    module_->GLO.TIPO_INF = "Concepto";
    module_->GLO.EMPRESA = "EMPRESA DEMO";
  }

  // Opens the report, answers the device dialog with `destination` and the
  // output file `base`, and keeps the response.
  void RunReport(const std::string& destination, const std::string& base = "NOV") {
    module_->procedures().Register("Test:Report", [this](ThreadContext& t, const ProcedureArgs&) {
      module_->procedures().Call(t, std::string(kNom2204vProcedure));
      response_ = t.GlobalResponse;
    });
    Open("Test:Report");
    ASSERT_NE(screen_->TopWindow(), nullptr);
    ASSERT_EQ(screen_->Type("?ZEB:DESTINO", destination), "");
    ASSERT_EQ(screen_->Type("?ZEB:TMPFILE", base), "");
    ASSERT_EQ(screen_->Press("?OK"), "");
  }

  // The rows of a page file as "text|text|..." by height on the page.
  static std::vector<std::string> Rows(const fs::path& file) {
    std::map<int, std::string> rows;
    std::optional<report::Page> page = report::ReadWmfFile(file);
    EXPECT_TRUE(page) << file;
    if (!page) return {};
    for (const auto& item : page->items)
      if (const auto* t = std::get_if<report::PageText>(&item)) {
        std::string& row = rows[t->y];
        row += (row.empty() ? "" : "|") + std::string(Trim(t->text));
      }
    std::vector<std::string> out;
    for (auto& [y, row] : rows) out.push_back(row);
    return out;
  }
  // The group footers of a page file.
  static std::vector<std::string> Totals(const fs::path& file) {
    std::vector<std::string> out;
    for (const std::string& row : Rows(file))
      if (row.rfind("Total", 0) == 0) out.push_back(row);
    return out;
  }

  uint8_t response_ = 0;
};

TEST_F(Nom2204vTest, EachReportTypeGroupsItsRowsWithTheirTotalsAndTheGrandTotal) {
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
      {"Otro", "ORDER BY CONCEPTO", {"Total|No ubicado|7.5000|71.25", "Total General|7.5000|71.25"}},
      // A dimension: its value in the row and the description of its
      // structure row; C2 has none.
      {"CCosto",
       "ORDER BY CCOSTO, EMPLEADO",
       {"Total|CENTRO UNO|5.5000|51.00", "Total|2.0000|20.25", "Total General|7.5000|71.25"}},
  };
  for (const Case& c : cases) {
    module_->GLO.TIPO_INF = c.type;
    module_->GLO.ORDEN = c.order;
    RunReport("MetaFile", std::string("T") + c.type);
    EXPECT_EQ(response_, response::kCompleted) << c.type;
    EXPECT_EQ(Totals(folder_ / (std::string("T") + c.type + "001.wmf")), c.totals) << c.type;
  }
}

TEST_F(Nom2204vTest, TheTextFileHoldsOneLineOfTenFieldsPerNoveltyInPrintOrder) {
  RunReport("archivo");
  EXPECT_EQ(response_, response::kCompleted);
  EXPECT_EQ(Slurp(folder_ / "NOV.zut"),
            "R1,PEREZ ANA,T1,1,1.5,10,,,C1,O1,\r\n"
            "R2,GOMEZ, JR LUIS,T1,2,2,20.25,,,C2,O1,\r\n"
            "R1,PEREZ ANA,T2,3,0,40,,,C1,O2,\r\n"
            "R9, No ubicado,T2,4,4,1,,,C1,O2,\r\n");
  EXPECT_FALSE(fs::exists(folder_ / "NOV.wqe"));
}

TEST_F(Nom2204vTest, TheConditionReachesTheDatabaseAsComposedInItsOwnLetterCase) {
  Sql("INSERT INTO NVN (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, ENVIO, EMPLEADO, CONCEPTO, NUMERO, HORAS, "
      "VALOR) "
      "VALUES ('99', '01', '2026', '12', '01', '01', 'r1', 't1', 5, 1, 2)");
  module_->GLO.FILTRADO = "TIPO_NOM = '99' AND CLASE_NOM = '01' AND CONCEPTO = 't1'";
  RunReport("Archivo");
  EXPECT_EQ(Slurp(folder_ / "NOV.zut"), "r1, No ubicado,t1,5,1,2,,,,,\r\n");
}

TEST_F(Nom2204vTest, PageFilesAreNumberedStampedAndListedInTheIndex) {
  module_->GLO.SALTO = 1;  // a page per concept
  RunReport("MetaFile");
  EXPECT_EQ(response_, response::kCompleted);
  EXPECT_EQ(Slurp(folder_ / "NOV.wqe"),
            std::string(kReportIndexFirstLine) + "\r\nNOV001.wmf\r\nNOV002.wmf\r\n");
  EXPECT_EQ(Rows(folder_ / "NOV001.wmf").front(), "EMPRESA DEMO|Informe de Novedades|Pagina 1 de 2");
  EXPECT_EQ(Rows(folder_ / "NOV002.wmf").front(), "EMPRESA DEMO|Informe de Novedades|Pagina 2 de 2");
  EXPECT_EQ(Totals(folder_ / "NOV002.wmf"),
            (std::vector<std::string>{"Total|BONO|4.0000|41.00", "Total General|7.5000|71.25"}));
  EXPECT_FALSE(fs::exists(folder_ / "NOV003.wmf"));
}

// The PDF the last file handed to the clerk is: one page per report page.
void ExpectReportPdf(const std::vector<std::string>& opened, int pages) {
  ASSERT_FALSE(opened.empty());
  fs::path pdf = opened.back();
  EXPECT_EQ(pdf.filename(), kReportPdfName);
  std::string bytes = Slurp(pdf);
  EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
  EXPECT_NE(bytes.find("/Count " + std::to_string(pages)), std::string::npos);
}

TEST_F(Nom2204vTest, ThePrinterGetsThePdfOfTheStampedPages) {
  module_->GLO.SALTO = 1;
  RunReport("Impresora");
  EXPECT_EQ(response_, response::kCompleted);
  ExpectReportPdf(screen_->OpenedFiles(), 2);
}

// The PNG image's width in pixels.
int ImageWidth(const std::string& png) { return report::LoadPng(png).width; }

TEST_F(Nom2204vTest, ThePreviewShowsOnePageAtATimeZoomsAndPrints) {
  module_->GLO.SALTO = 1;  // two pages
  RunReport("Pantalla");
  ASSERT_NE(screen_->TopWindow(), nullptr);
  ASSERT_EQ(screen_->TopWindow()->title, report::kPreviewTitle);
  auto shown = [&] { return screen_->Find(report::kPreviewImage)->text; };
  auto page_text = [&] { return screen_->Find(report::kPreviewPageText)->text; };
  EXPECT_EQ(page_text(), "Página 1 de 2");
  std::string first = shown();
  // 11 inches at 96 dots an inch.
  EXPECT_EQ(ImageWidth(first), 1056);
  EXPECT_TRUE(screen_->Find(report::kPreviewPrevious)->disabled());

  ASSERT_EQ(screen_->Press(report::kPreviewNext), "");
  EXPECT_EQ(page_text(), "Página 2 de 2");
  EXPECT_NE(shown(), first);
  EXPECT_TRUE(screen_->Find(report::kPreviewNext)->disabled());
  ASSERT_EQ(screen_->Type(report::kPreviewZoom, "200 %"), "");
  EXPECT_EQ(page_text(), "Página 2 de 2");
  EXPECT_EQ(ImageWidth(shown()), 2112);
  ASSERT_EQ(screen_->Press(report::kPreviewPrevious), "");
  EXPECT_EQ(page_text(), "Página 1 de 2");
  EXPECT_EQ(ImageWidth(shown()), 2112);

  ASSERT_EQ(screen_->Press(report::kPreviewPrint), "");
  ExpectReportPdf(screen_->OpenedFiles(), 2);
  ASSERT_EQ(screen_->TopWindow()->title, report::kPreviewTitle) << "printing leaves the preview open";

  std::string image = shown();
  ASSERT_EQ(screen_->Press(report::kPreviewClose), "");
  EXPECT_EQ(response_, response::kCompleted);
  EXPECT_FALSE(fs::exists(fs::path(image).parent_path())) << "the images go with the preview";
}

// The files of the clerk's folder whose names begin with `prefix`.
std::vector<std::string> FilesStartingWith(const fs::path& folder, std::string_view prefix) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind(prefix, 0) == 0) names.push_back(e.path().filename().string());
  return names;
}

TEST_F(Nom2204vTest, ExportacionWritesThePrintedRowsFromASpoolThatGoesWithThePreview) {
  RunReport("Pantalla");
  ASSERT_NE(screen_->TopWindow(), nullptr);
  ASSERT_EQ(screen_->TopWindow()->title, report::kPreviewTitle);
  EXPECT_EQ(FilesStartingWith(folder_, "export-").size(), 1u) << "the rows wait in a spool file";

  ASSERT_EQ(screen_->Press(kReportExportCommand), "");
  ASSERT_EQ(screen_->TopWindow()->title, std::string(kExportTitle) + " - " + std::string(kReportExportTitle));
  ASSERT_EQ(screen_->Type("?EXP:FORMATO", "Texto ASCII"), "");
  ASSERT_EQ(screen_->Type("?EXP:ARCHIVO", "filas.txt"), "");
  ASSERT_EQ(screen_->Press("?OK"), "");
  ASSERT_EQ(screen_->TopWindow()->title, report::kPreviewTitle);
  // Every printed row in print order; the dates are empty in the fixture.
  EXPECT_EQ(Slurp(folder_ / "filas.txt"),
            "campo;descripcion;EMPLEADO;apeNmb;CONCEPTO;HORAS;VALOR;FECHA DEL PERIODO DE LIQUIDACIóN;"
            "FECHA DE GRABACIóN;CENTRO DE COSTO\r\n"
            "T1;HORAS EXTRA;R1;PEREZ ANA;T1;1.5;10;;;C1\r\n"
            "T1;HORAS EXTRA;R2;GOMEZ, JR LUIS;T1;2;20.25;;;C2\r\n"
            "T2;BONO;R1;PEREZ ANA;T2;0;40;;;C1\r\n"
            "T2;BONO;R9; No ubicado;T2;4;1;;;C1\r\n");
  ASSERT_FALSE(screen_->OpenedFiles().empty());
  EXPECT_EQ(fs::path(screen_->OpenedFiles().back()).filename(), "filas.txt");

  ASSERT_EQ(screen_->Press(report::kPreviewClose), "");
  EXPECT_EQ(response_, response::kCompleted);
  EXPECT_TRUE(FilesStartingWith(folder_, "export-").empty());
  EXPECT_TRUE(FilesStartingWith(folder_, "preview-").empty());
}

TEST_F(Nom2204vTest, EmailSendsThePageCopiesListedInTheIndex) {
  RunReport("email");
  ASSERT_NE(screen_->TopWindow(), nullptr);
  EXPECT_EQ(screen_->TopWindow()->title, kMailTitle);
  ASSERT_EQ(screen_->Type("?PARA", "ana@example.com"), "");
  screen_->ExpectMessage(std::string(kMailOutboxText), kButtonOk);
  ASSERT_EQ(screen_->Press("?OK"), "");
  EXPECT_EQ(response_, response::kCompleted);
  std::vector<fs::path> mails;
  for (const auto& e : fs::directory_iterator(folder_ / kOutboxFolder)) mails.push_back(e.path());
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_NE(Slurp(mails[0]).find("filename=\"NOV001.wmf\""), std::string::npos);
  EXPECT_TRUE(fs::exists(folder_ / "NOV.wqe"));
}

TEST_F(Nom2204vTest, DiscoWritesThePrintStreamToTheNamedFile) {
  RunReport("Disco", "NOV.pdf");
  EXPECT_EQ(response_, response::kCompleted);
  EXPECT_EQ(Slurp(folder_ / "NOV.pdf").rfind("%PDF-", 0), 0u);
  EXPECT_FALSE(fs::exists(folder_ / "NOV.pdf.part"));
}

TEST_F(Nom2204vTest, CancelInTheMiddleOfTheRunLeavesNoOutput) {
  Sql("INSERT INTO NVN (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, ENVIO, EMPLEADO, CONCEPTO, NUMERO, HORAS, "
      "VALOR) "
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
      "SELECT '99', '01', '2026', '12', '01', '02', 'R1', 'T1', i, 1, 1 FROM n");
  module_->procedures().Register("Test:Report", [this](ThreadContext& t, const ProcedureArgs&) {
    module_->procedures().Call(t, std::string(kNom2204vProcedure));
    response_ = t.GlobalResponse;
  });
  Open("Test:Report");
  ASSERT_EQ(screen_->Type("?ZEB:DESTINO", "Archivo"), "");
  ASSERT_EQ(screen_->Type("?ZEB:TMPFILE", "NOV"), "");
  // The dialog's OK starts the run; Cancel gets in at one of its yields.
  ASSERT_EQ(screen_->PressDuringRun(kGetDevTitle, "?OK"), "");
  bool pressed = false;
  for (int i = 0; i < 500 && !pressed; ++i) {
    for (const std::string& title : screen_->WindowTitles())
      if (title == kReportProgressTitle) pressed = true;
    if (!pressed) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(pressed);
  ASSERT_EQ(screen_->PressDuringRun(kReportProgressTitle, kProgressCancelControl), "");
  ASSERT_TRUE(screen_->Settle());
  EXPECT_EQ(response_, response::kCancelled);
  EXPECT_FALSE(fs::exists(folder_ / "NOV.zut"));
}

TEST_F(Nom2204vTest, ACancelledDialogAFailedStatementOrAFileOutsideTheFolderLeaveNoOutput) {
  module_->procedures().Register("Test:Report", [this](ThreadContext& t, const ProcedureArgs&) {
    module_->procedures().Call(t, std::string(kNom2204vProcedure));
    response_ = t.GlobalResponse;
  });
  Open("Test:Report");
  ASSERT_EQ(screen_->Press("?Cancel"), "");
  EXPECT_EQ(response_, response::kCancelled);

  screen_->ExpectMessage(std::string(kReportBadFileText) + "../NOV", kButtonOk);
  RunReport("Archivo", "../NOV");
  EXPECT_EQ(response_, response::kCancelled);

  module_->GLO.FILTRADO = "NO_SUCH_COLUMN = 1";
  screen_->ExpectMessage("NO_SUCH_COLUMN", kButtonOk);
  RunReport("Archivo");
  EXPECT_EQ(response_, response::kCancelled);
  ASSERT_FALSE(screen_->ClipboardTexts().empty());
  EXPECT_EQ(screen_->ClipboardTexts().back(),
            " SELECT * FROM NVN  WHERE NO_SUCH_COLUMN = 1 ORDER BY CONCEPTO, EMPLEADO");

  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(folder_)) {
    std::string name = e.path().filename().string();
    if (name.find("NOV") != std::string::npos || name.rfind("report-", 0) == 0) left.push_back(name);
  }
  EXPECT_TRUE(left.empty()) << left.front();
}

}  // namespace
}  // namespace koru

// The novelty query list over the demo company: every novelty of the period
// whatever its batch, with names and descriptions, paged by key; its tabs and
// locators; the agreement range; the company and self-service conditions (a
// refused condition leaves the list empty, never without the self-service
// part); the employee photo; the select button; refused and view-only clerks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/capture_fixture.h"
#include "frame/thread_table.h"
#include "model/emp.h"
#include "model/emv.h"
#include "model/nvn.h"
#include "model/zde.h"
#include "platform/data/file_manager.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

using Rows = std::vector<std::vector<std::string>>;

constexpr const char* kList = "?Browse:1";
constexpr const char* kTitle = "Consulta de Novedades";
// Columns of the list.
constexpr size_t kEmployee = 0, kName = 1, kConcept = 2, kConceptText = 3, kBatch = 4, kBatchText = 5,
                 kAgreement = 9;

// A novelty of the test's own data set.
struct Novelty {
  std::string employee, concept_code, batch, agreement = "";
};

class SlcNvnGenTest : public testing::CaptureFixture {
 protected:
  // The demo's own novelties lie in this period. Tests that need exact lists move to a period in
  // 2030 or 2031 and fill it themselves.
  void SetUp() override { SetPeriod("01", "01", "2026", "12", "02"); }

  // Writes the globals that both the list and AddNovelties work from, so it has to come before
  // either: first the period, then its novelties, then the opening.
  void SetPeriod(const std::string& tipo, const std::string& clase, const std::string& ano,
                 const std::string& mes, const std::string& prd) {
    model::GLO& g = module_->GLO;
    g.TIPO_NOM = tipo;
    g.CLASE_NOM = clase;
    g.ANO = ano;
    g.MES = mes;
    g.PRD = prd;
  }

  int Count(const std::string& statement) {
    std::vector<std::string> counted = Column(statement);
    // A statement that returns no row gives -1, which keeps that apart from a count of 0.
    return counted.empty() ? -1 : std::stoi(counted[0]);
  }
  void SetVariable(const std::string& key, const std::string& value) {
    // Changes the rows of that key for whatever user they belong to, and creates none: the
    // variable must already be there.
    Sql("UPDATE VSV SET VALOR = '" + value + "' WHERE IDVARIABLE = '" + key + "'");
  }

  // Novelties of the period in the globals.
  void AddNovelties(const std::vector<Novelty>& rows) {
    auto conn = db_.Connect();
    ErrorStatus status;
    model::NVN nvn;
    FileManager file(*conn, nvn, status);
    model::GLO& g = module_->GLO;
    // Incremented before use, so the numbers run from 9001. Each call starts there again, which
    // means that two calls for one period would repeat NUMERO.
    double numero = 9000;
    for (const Novelty& n : rows) {
      // One record object serves all the rows; clearing it keeps a field that is not set below
      // from carrying over the previous row's value.
      nvn.Clear();
      nvn.CNSNVN = 0;
      nvn.TIPO_NOM = g.TIPO_NOM.value();
      nvn.CLASE_NOM = g.CLASE_NOM.value();
      nvn.ANO = g.ANO.value();
      nvn.MES = g.MES.value();
      nvn.PERIODO = g.PRD.value();
      nvn.NUMERO = ++numero;
      nvn.ENVIO = n.batch;
      nvn.EMPLEADO = n.employee;
      nvn.CONCEPTO = n.concept_code;
      nvn.CONVENIO = n.agreement;
      nvn.HORAS = 1;
      nvn.VALOR = 10;
      // A failed insert ends this helper but not the test that called it, which then goes on with
      // fewer rows.
      ASSERT_EQ(file.Insert(), kLevelBenign) << status.file_message();
    }
  }

  // Opens the list from a caller on its own thread, with `request` in
  // GlobalRequest and a lent NVN buffer, as the fast-entry window does.
  void OpenFromCaller(uint8_t request = 0) {
    // Two records are lent: NVN, where a chosen row is to land, and EMP with the code 4242. The
    // list has to read employees for its names, so finding 4242 afterwards shows that it did so
    // without moving the caller's record.
    module_->procedures().Register("Test:Caller", [this, request](ThreadContext& t, const ProcedureArgs&) {
      ThreadTable<model::NVN> nvn(*module_, t, *t.connection());
      nvn.Lend();
      ThreadTable<model::EMP> emp(*module_, t, *t.connection());
      emp.buffer().EMPLEADO = "4242";
      emp.Lend();
      t.GlobalRequest = request;
      module_->procedures().Call(t, "Vepa:SlcNVNgen");
      response_ = t.GlobalResponse;
      chosen_ = Clip(nvn.buffer().EMPLEADO.value()) + "/" + Clip(nvn.buffer().CONCEPTO.value());
      caller_employee_ = Clip(emp.buffer().EMPLEADO.value());
    });
    Open("Test:Caller");
  }
  bool ListOpen() { return screen_->FindWindow(kTitle) != nullptr; }

  // Every row of the list, paging down as the clerk does.
  Rows All() {
    // Joins pages by overlap and not by value, since two novelties may show identical cells and
    // both must count. A page equal to the one before marks the end, 100 page-downs are the upper
    // bound, and an empty list is returned as it is without paging.
    Rows all = Page();
    Rows page = all;
    for (int n = 0; n < 100 && !page.empty(); ++n) {
      EXPECT_EQ(screen_->SendFieldEvent(kList, event::kPageDown), "");
      Rows next = Page();
      if (next == page) break;
      // The new page may keep the tail of the previous one.
      size_t keep = std::min(page.size(), next.size());
      while (keep > 0 && !std::equal(page.end() - keep, page.end(), next.begin())) --keep;
      // `keep` is now the longest tail of the old page that is also the head of the new one. With
      // pages A B C and B C D it falls from 3 to 2 and D alone is appended; with nothing in common
      // it reaches 0 and the whole page goes in.
      all.insert(all.end(), next.begin() + keep, next.end());
      page = next;
    }
    return all;
  }

  std::optional<uint8_t> response_;
  std::string chosen_;
  std::string caller_employee_;  // the caller's own employee row
};

TEST_F(SlcNvnGenTest, ListsEveryNoveltyOfThePeriodWhateverItsBatchPageByPage) {
  // The first row has an employee, a concept and a batch to look up; the second has none of the
  // three, so its text columns must stay blank.
  AddNovelties({{"1001", "0030", "PR"}, {"0999", "9998", "ZZ"}});
  const std::string period =
      " FROM NVN WHERE TIPO_NOM = '01' AND CLASE_NOM = '01' AND ANO = '2026' AND MES = '12' AND PERIODO = "
      "'02'";
  // Counted after the two inserts. Requiring more than 20 rows, against pages of at most 15, makes
  // sure that All has to page.
  const int expected = Count("SELECT COUNT(*)" + period);
  ASSERT_GT(expected, 20);

  OpenFromCaller();
  ASSERT_TRUE(ListOpen());
  EXPECT_EQ(screen_->ValueOf("?GLO:TIPO_NOM"), "01");
  EXPECT_EQ(screen_->ValueOf("?GLO:PRD"), "02");
  // One page is read, not the whole period.
  EXPECT_LE(Page().size(), 15u);
  Rows all = All();
  ASSERT_EQ(static_cast<int>(all.size()), expected);
  // Tab 1: by employee, then concept.
  std::vector<std::pair<std::string, std::string>> keys;
  for (const auto& r : all) keys.push_back({r[kEmployee], r[kConcept]});
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));

  // A missing employee, concept and batch leave their texts blank; the row
  // before it does not lend its name.
  auto missing = std::find_if(all.begin(), all.end(), [](const auto& r) { return r[kEmployee] == "0999"; });
  ASSERT_NE(missing, all.end());
  EXPECT_EQ((*missing)[kName], "");
  EXPECT_EQ((*missing)[kConceptText], "");
  EXPECT_EQ((*missing)[kBatchText], "");
  auto tip = std::find_if(all.begin(), all.end(), [](const auto& r) { return r[kBatch] == "PR"; });
  ASSERT_NE(tip, all.end());
  EXPECT_EQ((*tip)[kBatchText], "Propinas");
  EXPECT_NE((*tip)[kName], "");
  EXPECT_NE((*tip)[kConceptText], "");
  auto conn = db_.Connect();
  model::EMP emp;
  ErrorStatus status;
  FileManager file(*conn, emp, status);
  // Fetch finds the record by the key's current value, so the code is stored in it before the
  // call.
  emp.EMPLEADO = "1001";
  ASSERT_EQ(file.Fetch(emp.EMPLLAVE), kLevelBenign);
  // The expected name is built from the employee record and cut to 35 like the list's column, so
  // no demo name is written into the test.
  EXPECT_EQ((*tip)[kName], Utf8Prefix(Clip(emp.APELLIDO.value()) + " " + Clip(emp.NOMBRE.value()), 35));

  EXPECT_EQ(screen_->Press("?Close"), "");
  EXPECT_EQ(response_, response::kCancelled);
}

TEST_F(SlcNvnGenTest, TabsSortTheSameRowsAndTheirEntriesLocate) {
  // This period has no demo rows, so the five novelties are the whole list. They are entered out
  // of order by employee, by concept and by batch, so none of the tabs can pass by keeping the
  // order of entry.
  SetPeriod("01", "01", "2030", "01", "01");
  AddNovelties({{"1003", "0010", "02"},
                {"1001", "0030", "PR"},
                {"1002", "0020", "01"},
                {"1001", "0010", "01"},
                {"1004", "0030", "02"}});
  OpenFromCaller();
  ASSERT_TRUE(ListOpen());
  struct Case {
    const char* tab;
    const char* entry;
    size_t column;
    std::vector<std::string> order;
    // 0015 matches no concept, so the highlight must go to the next one up, 0020; the other two
    // entries are typed values that exist.
    const char* typed;
    const char* located;
  };
  const Case cases[] = {
      {"?Tab:2", "?NVN:CONCEPTO", kConcept, {"0010", "0010", "0020", "0030", "0030"}, "0015", "0020"},
      {"?Tab:3", "?NVN:ENVIO", kBatch, {"01", "01", "02", "02", "PR"}, "02", "02"},
      {"?Tab:1", "?NVN:EMPLEADO", kEmployee, {"1001", "1001", "1002", "1003", "1004"}, "1003", "1003"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    ASSERT_EQ(screen_->ChooseTab(c.tab), "");
    EXPECT_EQ(Column(Page(), c.column), c.order);
    ASSERT_EQ(screen_->Type(c.entry, c.typed), "");
    ASSERT_FALSE(Highlighted().empty());
    EXPECT_EQ(Highlighted()[c.column], c.located);
  }
  // By batch, the employees follow within each batch.
  ASSERT_EQ(screen_->ChooseTab("?Tab:3"), "");
  // Batch 01 holds 1001 and 1002, batch 02 holds 1003 and 1004, and PR comes last with 1001 again.
  EXPECT_EQ(Column(Page(), kEmployee), (std::vector<std::string>{"1001", "1002", "1003", "1004", "1001"}));
  EXPECT_EQ(screen_->Press("?Close"), "");
}

TEST_F(SlcNvnGenTest, WithAgreementsOnlyTheRowsInsideTheRangeAreListed) {
  SetPeriod("01", "01", "2030", "01", "01");
  // The range is B to C, both ends included and case ignored: b and B2 fall inside and C is the
  // upper end, while A and the blank come before B, and C1 comes after C. Employee codes rise in
  // the order of entry, so the lists below keep that order.
  AddNovelties({{"1001", "0010", "01", "b"},
                {"1002", "0010", "01", "B2"},
                {"1003", "0010", "01", "C"},
                {"1004", "0010", "01", "A"},
                {"1005", "0010", "01", "C1"},
                {"1006", "0010", "01", ""}});
  struct Case {
    const char* indicator;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {"1", {"b", "B2", "C"}}, {"0", {"b", "B2", "C", "A", "C1", ""}}, {"", {"b", "B2", "C", "A", "C1", ""}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.indicator);
    // The range is set in all three cases; with an indicator of 0 or blank it is ignored and the
    // six rows appear.
    module_->GLO.IND_CONVENIO = c.indicator;
    module_->GLO.CONVENIO = "B";
    module_->GLO.CONVENIO_H = "C";
    OpenFromCaller();
    ASSERT_TRUE(ListOpen());
    EXPECT_EQ(Column(Page(), kAgreement), c.listed);
    EXPECT_EQ(screen_->Press("?Close"), "");
  }
}

TEST_F(SlcNvnGenTest, TheCompanyVariableKeepsOnlyTheNoveltiesOfTheCompanysEmployees) {
  SetPeriod("01", "01", "2030", "01", "01");
  {
    auto conn = db_.Connect();
    ErrorStatus status;
    model::EMP emp;
    FileManager file(*conn, emp, status);
    emp.EMPLEADO = "7001";
    emp.APELLIDO = "Otra";
    emp.NOMBRE = "Empresa";
    emp.CDGCIA = "02";
    ASSERT_EQ(file.Insert(), kLevelBenign) << status.file_message();
  }
  AddNovelties({{"1001", "0010", "01"}, {"7001", "0010", "01"}, {"1002", "0030", "01"}});
  struct Case {
    const char* by_company;
    std::vector<std::string> listed;
  };
  for (const Case& c : {Case{"0", {"1001", "1002", "7001"}}, Case{"1", {"1001", "1002"}}}) {
    SCOPED_TRACE(c.by_company);
    SetVariable("EmpXCia", c.by_company);
    OpenFromCaller();
    ASSERT_TRUE(ListOpen());
    EXPECT_EQ(Column(Page(), kEmployee), c.listed);
    EXPECT_EQ(screen_->Press("?Close"), "");
  }
}

class SlcNvnGenClerkTest : public SlcNvnGenTest {
 protected:
  // The demo's query-only clerk may open the list, with no right flag at all.
  void AllowQueryClerk() { SignIn("CONSULTA", "CONS"); }
};

TEST_F(SlcNvnGenClerkTest, AViewOnlyClerkSeesOnlyTheNoveltiesOfItsSelfServiceRules) {
  AllowQueryClerk();
  // The clerk's rules are two lists in ASV, one of employees and one of concepts, and a novelty
  // must satisfy both. Counting with a separate query avoids fixing a number that depends on the
  // demo data.
  const int expected = Count(
      "SELECT COUNT(*) FROM NVN WHERE TIPO_NOM = '01' AND CLASE_NOM = '01' AND ANO = '2026' AND MES = '12' "
      "AND PERIODO = '02' AND EMPLEADO IN (SELECT CODIGO FROM ASV WHERE USUARIO = 'CONSULTA' AND TABLA = "
      "'EMP') AND CONCEPTO IN (SELECT CODIGO FROM ASV WHERE USUARIO = 'CONSULTA' AND TABLA = 'CPT')");
  // If the rules matched nothing, an empty list would pass for the wrong reason.
  ASSERT_GT(expected, 0);
  OpenFromCaller();
  ASSERT_TRUE(ListOpen());
  Rows all = All();
  EXPECT_EQ(static_cast<int>(all.size()), expected);
  for (const auto& r : all) EXPECT_NE(r[kConcept], "0030") << r[kEmployee];
  EXPECT_EQ(screen_->Press("?Close"), "");
}

TEST_F(SlcNvnGenClerkTest, ARefusedSelfServiceConditionLeavesTheListEmptyWithTheError) {
  AllowQueryClerk();
  // The rules cannot be read: the condition names a table the database
  // no longer has, and the database refuses it.
  Sql("DROP TABLE ASV");
  // Arranged before the opening, since the error shows up during it. The window must come up all
  // the same but without rows: dropping the refused condition and listing the rest would show
  // novelties that the clerk's rules exclude.
  screen_->ExpectMessage("Error de la base de datos", kButtonNo);
  OpenFromCaller();
  ASSERT_TRUE(ListOpen());
  EXPECT_TRUE(Page().empty());
  EXPECT_FALSE(screen_->Messages().empty());
  EXPECT_EQ(screen_->Press("?Close"), "");
}

TEST_F(SlcNvnGenClerkTest, AClerkWithoutTheRightGetsNoWindow) {
  SignIn("VISITA", "VISI");
  screen_->ExpectMessage("no tiene derechos para", kButtonOk);
  OpenFromCaller();
  EXPECT_FALSE(ListOpen());
  EXPECT_EQ(response_, response::kCancelled);
}

TEST_F(SlcNvnGenTest, TheSelectButtonLeavesTheHighlightedNoveltyInTheBuffer) {
  SetPeriod("01", "01", "2030", "01", "01");
  // Employee and concept both differ from row to row, so 1002/0020 can come from row 2 alone.
  AddNovelties({{"1001", "0010", "01"}, {"1002", "0020", "01"}, {"1003", "0030", "01"}});
  OpenFromCaller(request::kSelect);
  ASSERT_TRUE(ListOpen());
  ASSERT_EQ(screen_->Pick(kList, 2), "");
  EXPECT_EQ(screen_->Press("?Select"), "");
  EXPECT_FALSE(ListOpen());
  EXPECT_EQ(response_, response::kCompleted);
  EXPECT_EQ(chosen_, "1002/0020");
  // The names were read without touching the caller's employee row.
  EXPECT_EQ(caller_employee_, "4242");

  // Without the select request the button stays and closing answers cancelled.
  OpenFromCaller();
  ASSERT_TRUE(ListOpen());
  EXPECT_FALSE(screen_->Find("?Select")->hidden());
  EXPECT_EQ(screen_->CloseTopWindow(), "");
  EXPECT_EQ(response_, response::kCancelled);
}

TEST_F(SlcNvnGenTest, ThePhotoShowsTheHighlightedEmployeeOnlyWhenTheClerkMaySeePhotos) {
  SetPeriod("01", "01", "2030", "01", "01");
  AddNovelties({{"1001", "0010", "01"}, {"1002", "0010", "01"}});
  // Emp:Foto holds the name of an employee variable, and the photo's path is the value of that
  // variable in EMV. The clerk's own Emp:FotoDEMO must be S as well.
  Sql("INSERT INTO EMV (EMPLEADO, VARIABLE, VALOR) VALUES ('1001', 'Koru:Foto', '/fotos/1001.jpg')");
  struct Case {
    const char* photo_variable;
    const char* clerk_may;
    size_t row;
    const char* shown;
  };
  // The first case has all that a photo needs; the others take away one thing at a time: the
  // employee's EMV row, the clerk's permission, the variable's name.
  const Case cases[] = {
      {"Koru:Foto", "S", 1, "/fotos/1001.jpg"},
      {"Koru:Foto", "S", 2, ""},  // no photo for this employee
      {"Koru:Foto", "N", 1, ""},
      {"", "S", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.photo_variable) + "/" + c.clerk_may + "/" + std::to_string(c.row));
    SetVariable("Emp:Foto", c.photo_variable);
    SetVariable("Emp:FotoDEMO", c.clerk_may);
    OpenFromCaller();
    ASSERT_TRUE(ListOpen());
    ASSERT_EQ(screen_->Pick(kList, c.row), "");
    EXPECT_EQ(screen_->Find("?IMAGE1")->text, c.shown);
    EXPECT_EQ(screen_->Press("?Close"), "");
  }
}

TEST_F(SlcNvnGenTest, ExportWritesEveryRowInTheTabsOrderWithItsOwnPictures) {
  struct Case {
    const char* ano;
    std::vector<Novelty> rows;
    std::vector<std::string> concepts;  // of the exported rows, in order
  };
  std::vector<Novelty> many;
  // Twenty employees from 1001 up, with concepts alternating from 0030, ten of each. By concept
  // the ten 0010 rows come first although 1001 has 0030, so a file in employee order cannot pass.
  for (int n = 0; n < 20; ++n) many.push_back({std::to_string(1001 + n), n % 2 ? "0010" : "0030", "01"});
  std::vector<std::string> by_concept(10, "0010");
  by_concept.resize(20, "0030");
  // The second period is empty: its file must still be written, with the headings and nothing
  // else.
  const Case cases[] = {{"2030", many, by_concept}, {"2031", {}, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ano);
    SetPeriod("01", "01", c.ano, "01", "01");
    AddNovelties(c.rows);
    OpenFromCaller();
    ASSERT_TRUE(ListOpen());
    ASSERT_EQ(screen_->ChooseTab("?Tab:2"), "");
    const size_t page = Page().size();
    ASSERT_EQ(screen_->Press("?EvoExportar"), "");
    ASSERT_EQ(screen_->Type("?EXP:FORMATO", "Texto ASCII"), "");
    ASSERT_EQ(screen_->Press("?OK"), "");
    ASSERT_TRUE(ListOpen());
    std::ifstream file(folder_ / "vepa_SlcNVNgen.txt");
    ASSERT_TRUE(file) << "no export file";
    std::vector<std::vector<std::string>> lines;
    for (std::string line; std::getline(file, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::vector<std::string> cells;
      // Splits so that empty cells count: a;;b gives three cells, and a trailing semicolon gives
      // an empty last one. The loop ends at the piece with no semicolon after it, so a line yields
      // at least one cell.
      for (size_t from = 0;;) {
        size_t to = line.find(';', from);
        cells.push_back(Clip(line.substr(from, to == std::string::npos ? std::string::npos : to - from)));
        if (to == std::string::npos) break;
        from = to + 1;
      }
      lines.push_back(cells);
    }
    ASSERT_EQ(lines.size(), c.rows.size() + 1);
    EXPECT_EQ(lines[0],
              (std::vector<std::string>{"Empleado", "Apellidos   Nombre", "Cpto", "Descripcion", "Env",
                                        "Descripción", "Horas", "Valor", "del Periodo", "Convenio",
                                        "Concepto", "Tipo", "Clase", "Centro de Costo"}));
    std::vector<std::string> concepts;
    for (size_t i = 1; i < lines.size(); ++i) concepts.push_back(lines[i].at(kConcept));
    EXPECT_EQ(concepts, c.concepts);
    if (!c.rows.empty()) {
      // The export's own pictures, where they differ from the list's.
      ASSERT_EQ(screen_->Press("?EvoExportar"), "");
      ASSERT_EQ(screen_->Type("?EXP:FORMATO", "XML"), "");
      ASSERT_EQ(screen_->Press("?OK"), "");
      std::ifstream xml(folder_ / "vepa_SlcNVNgen.xml");
      std::string text((std::istreambuf_iterator<char>(xml)), std::istreambuf_iterator<char>());
      for (const char* column : {"titulo=\"Empleado\" longitud=\"40\" picture=\"@s12\"",
                                 "titulo=\"Horas\" longitud=\"30\" picture=\"@n-9.2\""})
        EXPECT_NE(text.find(column), std::string::npos) << column;
      std::filesystem::remove(folder_ / "vepa_SlcNVNgen.xml");
    }
    // The list is paged again afterwards.
    EXPECT_EQ(Page().size(), page);
    EXPECT_EQ(screen_->Press("?Close"), "");
    // Both periods export to the same file name; removing the file keeps the second case from
    // reading the first one's if nothing was written.
    std::filesystem::remove(folder_ / "vepa_SlcNVNgen.txt");
  }
}

}  // namespace
}  // namespace koru

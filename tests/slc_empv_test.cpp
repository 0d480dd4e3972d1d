// The employee-by-agreement select over the demo agreements: the rows of the
// context's payroll and agreement with names from the employee table, the
// select request, the start at the caller's employee, the chosen row left in
// the lent buffer (and the buffer as it was after a cancel), sortable
// headings, the export, and refused and view-only clerks.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/capture_fixture.h"
#include "frame/thread_table.h"
#include "model/empv.h"
#include "platform/classlib/sort_header_class.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

using Rows = std::vector<std::vector<std::string>>;

constexpr const char* kList = "?Browse:1";
constexpr const char* kTitle = "Consultar Empleados por Nomina Convenio";
// Indexes into a page row, from 0. Header events and mouse positions count columns from 1, so
// kLeaving, 3 here, is column 4 there.
constexpr size_t kEmployee = 0, kName = 1, kLeaving = 3;

class SlcEmpvTest : public testing::CaptureFixture {
 protected:
  // The demo rows under test belong to payroll 01/02 and agreement C01. The expected SELECT
  // statements below repeat these values, so a change here must be made in them too.
  void SetUp() override {
    module_->GLO.TIPO_NOM = "01";
    module_->GLO.CLASE_NOM = "02";
    module_->GLO.CONVENIO = "C01";
  }

  // Opens the select from a caller that lends an EMPV buffer holding
  // `employee`, with `request` in GlobalRequest, as the fast-entry window does.
  void OpenFromCaller(uint8_t request, const std::string& employee = "") {
    module_->procedures().Register(
        "Test:Caller", [this, request, employee](ThreadContext& t, const ProcedureArgs&) {
          ThreadTable<model::EMPV> empv(*module_, t, *t.connection());
          empv.buffer().EMPLEADO = employee;
          // A marker: the rows listed in this context carry C01, so a left_ ending in /X shows the
          // record untouched, and /C01 shows that a chosen row was put in it.
          empv.buffer().CONVENIO = "X";
          empv.Lend();
          t.GlobalRequest = request;
          module_->procedures().Call(t, "Koru:SlcEMPV");
          // Reached when the select returns, so response_ and left_ are current after it closes
          // and stale while it is open.
          response_ = t.GlobalResponse;
          left_ = Clip(empv.buffer().EMPLEADO.value()) + "/" + Clip(empv.buffer().CONVENIO.value());
        });
    Open("Test:Caller");
  }
  bool SelectOpen() { return screen_->FindWindow(kTitle) != nullptr; }

  std::optional<uint8_t> response_;
  std::string left_;
};

TEST_F(SlcEmpvTest, ListsTheAgreementRowsOfTheContextWithTheEmployeesNames) {
  // A row of the agreement whose employee is missing from the employee table.
  Sql("INSERT INTO EMPV (EMPLEADO, CONVENIO, TIPO_NOM, CLASE_NOM, TIPO, CLASE) VALUES "
      "('0001', 'C01', '01', '02', '01', '02')");
  // Read after the insert, so 0001 is included and, as the lowest code, comes first: page[0] is
  // the nameless row and page[1] an employee with a name.
  const std::vector<std::string> expected = Column(
      "SELECT EMPLEADO FROM EMPV WHERE TIPO = '01' AND CLASE = '02' AND CONVENIO = 'C01' ORDER BY EMPLEADO");
  ASSERT_GT(expected.size(), 2u);
  OpenFromCaller(request::kSelect);
  ASSERT_TRUE(SelectOpen());
  EXPECT_FALSE(screen_->Find("?Select:2")->hidden());
  Rows page = Page();
  ASSERT_FALSE(page.empty());
  EXPECT_LE(page.size(), 15u);
  // The list shows at most 15 rows at once, so just the leading part of the expected codes is
  // compared.
  std::vector<std::string> first(expected.begin(), expected.begin() + std::min(expected.size(), page.size()));
  EXPECT_EQ(Column(page, kEmployee), first);
  EXPECT_EQ(page[0][kName], "");  // 0001 has no employee row
  const std::vector<std::string> name =
      Column("SELECT APELLIDO || ' ' || NOMBRE FROM EMP WHERE EMPLEADO = '" + page[1][kEmployee] + "'");
  ASSERT_EQ(name.size(), 1u);
  // The list joins surname and name with a space and cuts the result to 35, so the expected text
  // is cut in the same way.
  EXPECT_EQ(page[1][kName], Utf8Prefix(name[0], 35));

  // The nameless row is still selectable.
  ASSERT_EQ(screen_->Pick(kList, 1), "");
  EXPECT_EQ(screen_->Press("?Select:2"), "");
  EXPECT_FALSE(SelectOpen());
  EXPECT_EQ(response_, response::kCompleted);
  EXPECT_EQ(left_, "0001/C01");
}

TEST_F(SlcEmpvTest, StartsAtTheCallersEmployeeAndLeavesOnlyAChosenRowInTheBuffer) {
  const std::vector<std::string> codes = Column(
      "SELECT EMPLEADO FROM EMPV WHERE TIPO = '01' AND CLASE = '02' AND CONVENIO = 'C01' ORDER BY EMPLEADO");
  // More than 20 codes guarantees that indexes 18 and 19, used below, exist.
  ASSERT_GT(codes.size(), 20u);
  const std::string start = codes[18];  // beyond the first page
  OpenFromCaller(request::kSelect, start);
  ASSERT_TRUE(SelectOpen());
  ASSERT_FALSE(Highlighted().empty());
  EXPECT_EQ(Highlighted()[kEmployee], start);
  // One step down moves the highlight from codes[18] to codes[19], so the buffer must end with a
  // code other than the one the caller brought; otherwise a select that wrote nothing back could
  // pass on the code.
  ASSERT_EQ(screen_->SendFieldEvent(kList, event::kScrollDown), "");
  EXPECT_EQ(Highlighted()[kEmployee], codes[19]);
  EXPECT_EQ(screen_->Press("?Select:2"), "");
  EXPECT_EQ(response_, response::kCompleted);
  EXPECT_EQ(left_, codes[19] + "/C01");

  struct Case {
    const char* how;
    std::function<std::string()> act;
  };
  const Case cancels[] = {{"Salir", [&] { return screen_->Press("?Close"); }},
                          {"close box", [&] { return screen_->CloseTopWindow(); }}};
  for (const Case& c : cancels) {
    SCOPED_TRACE(c.how);
    OpenFromCaller(request::kSelect, start);
    ASSERT_TRUE(SelectOpen());
    // Gives the window a new highlight to discard: a cancel must leave both the code and the X
    // marker as the caller set them.
    ASSERT_EQ(screen_->Pick(kList, 3), "");
    EXPECT_EQ(c.act(), "");
    EXPECT_FALSE(SelectOpen());
    EXPECT_EQ(response_, response::kCancelled);
    EXPECT_EQ(left_, start + "/X");
  }
}

TEST_F(SlcEmpvTest, WithoutTheSelectRequestThereIsNoSelectButton) {
  OpenFromCaller(0);
  ASSERT_TRUE(SelectOpen());
  EXPECT_TRUE(screen_->Find("?Select:2")->hidden());
  EXPECT_NE(screen_->Press("?Select:2"), "");
  ASSERT_EQ(screen_->Pick(kList, 2), "");
  EXPECT_EQ(screen_->Press("?Close"), "");
  EXPECT_EQ(response_, response::kCancelled);
}

TEST_F(SlcEmpvTest, ABlankAgreementListsOnlyTheRowsWithoutAgreement) {
  Sql("INSERT INTO EMPV (EMPLEADO, CONVENIO, TIPO_NOM, CLASE_NOM, TIPO, CLASE) VALUES "
      "('1002', '', '01', '02', '01', '02')");
  module_->GLO.CONVENIO = "";
  OpenFromCaller(request::kSelect);
  ASSERT_TRUE(SelectOpen());
  // Comparing with exactly one code shows that a blank agreement is matched as a value and is not
  // taken to mean all agreements.
  EXPECT_EQ(Column(Page(), kEmployee), std::vector<std::string>{"1002"});
  EXPECT_EQ(screen_->Press("?Close"), "");
}

TEST_F(SlcEmpvTest, AHeadingOrdersByItsColumnUntilTheKeyOrderComesBack) {
  const std::string context = " FROM EMPV WHERE TIPO = '01' AND CLASE = '02' AND CONVENIO = 'C01'";
  const std::vector<std::string> by_key = Column("SELECT EMPLEADO" + context + " ORDER BY EMPLEADO");
  // These two dates are meant to be the latest in the list. Ascending, by_key[9] (March) and then
  // by_key[5] (June) close the list; descending, by_key[5] and then by_key[9] open it.
  Sql("UPDATE EMPV SET F_RETIRO = '2099-06-30' WHERE EMPLEADO = '" + by_key[5] + "'");
  Sql("UPDATE EMPV SET F_RETIRO = '2099-03-31' WHERE EMPLEADO = '" + by_key[9] + "'");
  OpenFromCaller(request::kSelect);
  ASSERT_TRUE(SelectOpen());
  const size_t page = Page().size();
  auto first_page = [&](const std::vector<std::string>& all) {
    return std::vector<std::string>(all.begin(), all.begin() + std::min(all.size(), page));
  };
  // Ascending by leaving date (no date first, the latest last), then
  // descending, then the key order.
  const std::vector<std::string> descending =
      first_page(Column("SELECT EMPLEADO" + context +
                        " ORDER BY COALESCE(F_RETIRO, '0001-01-01') DESC, EMPLEADO DESC, CONVENIO DESC"));
  // Checks the test's own data before the list: a demo row with a later date would show up here.
  // The descending query counts a missing date as 0001-01-01 and reverses the tie-breaking columns
  // too, so it is the ascending order read backwards.
  ASSERT_EQ(std::vector<std::string>(descending.begin(), descending.begin() + 2),
            (std::vector<std::string>{by_key[5], by_key[9]}));
  // Three presses on the same heading go through ascending, descending and back to key order, so
  // the steps that follow depend on each other and cannot be reordered.
  ASSERT_EQ(screen_->SendFieldEvent(kList, event::kHeaderPressed, 4), "");
  // Ascending puts the dated rows at the end, hence the jump to the bottom; the other two orders
  // are read from the top.
  ASSERT_EQ(screen_->SendFieldEvent(kList, event::kScrollBottom), "");
  std::vector<std::string> last = Column(Page(), kEmployee);
  ASSERT_GE(last.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(last.end() - 2, last.end()),
            (std::vector<std::string>{by_key[9], by_key[5]}));
  // While the column orders the list its heading may carry more than its title, so the title is
  // looked for inside it. After the reopening below, the heading must equal the bare title.
  EXPECT_NE(screen_->Find(kList)->columns[kLeaving].heading.find("Fecha de Retiro"), std::string::npos);
  ASSERT_EQ(screen_->SendFieldEvent(kList, event::kHeaderPressed, 4), "");
  ASSERT_EQ(screen_->SendFieldEvent(kList, event::kScrollTop), "");
  EXPECT_EQ(Column(Page(), kEmployee), descending);
  ASSERT_EQ(screen_->SendFieldEvent(kList, event::kHeaderPressed, 4), "");
  ASSERT_EQ(screen_->SendFieldEvent(kList, event::kScrollTop), "");
  EXPECT_EQ(Column(Page(), kEmployee), first_page(by_key));

  // A new opening starts in the key order.
  ASSERT_EQ(screen_->SendFieldEvent(kList, event::kHeaderPressed, 4), "");
  // Closed while ordered by date, so the opening that follows would show it if the order were
  // remembered.
  EXPECT_EQ(screen_->Press("?Close"), "");
  OpenFromCaller(request::kSelect);
  EXPECT_EQ(Column(Page(), kEmployee), first_page(by_key));
  EXPECT_EQ(screen_->Find(kList)->columns[kLeaving].heading, "Fecha de Retiro");
  EXPECT_EQ(screen_->Press("?Close"), "");
}

TEST_F(SlcEmpvTest, AShiftClickOnTheFirstRowOrdersByTheColumnUnderTheMouse) {
  const std::string context = " FROM EMPV WHERE TIPO = '01' AND CLASE = '02' AND CONVENIO = 'C01'";
  const std::vector<std::string> by_key = Column("SELECT EMPLEADO" + context + " ORDER BY EMPLEADO");
  // With this date the first row by key goes last by leaving date, so whether it is still on top
  // decides each case.
  Sql("UPDATE EMPV SET F_RETIRO = '2099-06-30' WHERE EMPLEADO = '" + by_key[0] + "'");
  struct Case {
    size_t row, column;
    bool reorders;
  };
  const Case cases[] = {
      {1, 4, true},   // "Fecha de Retiro"
      {2, 4, false},  // not the first row
      {0, 4, false},  // the headings belong to the sort header
      {1, 2, false},  // the name is not a column of the list's table
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "/" + std::to_string(c.column));
    OpenFromCaller(request::kSelect);
    ASSERT_TRUE(SelectOpen());
    Control* list = screen_->Find(kList);
    list->mouse_down_row = c.row;
    list->mouse_down_column = c.column;
    ASSERT_EQ(screen_->PressKey(mouse_key::kShiftLeft, kList), "");
    ASSERT_EQ(screen_->SendFieldEvent(kList, event::kScrollTop), "");
    // The dated row goes last when the list is ordered by the leaving date.
    EXPECT_EQ(Page().at(0)[kEmployee] == by_key[0], !c.reorders);
    // The headings show no ordering column: the sort header was not involved.
    EXPECT_EQ(screen_->Find(kList)->columns[kLeaving].heading, "Fecha de Retiro");
    EXPECT_EQ(screen_->Press("?Close"), "");
  }
}

TEST_F(SlcEmpvTest, AQueryByExampleNarrowsTheAgreementsRowsAndNeverWidensThem) {
  const std::vector<std::string> plant = Column(
      "SELECT EMPLEADO FROM EMPV WHERE TIPO = '01' AND CLASE = '02' AND CONVENIO = 'C01' ORDER BY EMPLEADO");
  const std::vector<std::string> staff =
      Column("SELECT EMPLEADO FROM EMPV WHERE CONVENIO = 'C02' ORDER BY EMPLEADO");
  ASSERT_GT(plant.size(), 3u);
  ASSERT_FALSE(staff.empty());
  struct Case {
    std::string employee;
    std::vector<std::string> listed;
  };
  // Both queries match rows of the table. plant[3] belongs to C01 and is listed; staff[0] belongs
  // to C02, so the query is true for it, but the agreement condition still applies and nothing is
  // listed.
  const Case cases[] = {{plant[3], {plant[3]}}, {staff[0], {}}};  // another agreement's employee
  for (const Case& c : cases) {
    SCOPED_TRACE(c.employee);
    OpenFromCaller(request::kSelect);
    ASSERT_TRUE(SelectOpen());
    ASSERT_EQ(screen_->Press("?Query"), "");
    ASSERT_EQ(screen_->Type("?QBE:Operador1", "Igual a"), "");
    ASSERT_EQ(screen_->Type("?QBE:Valor1", c.employee), "");
    ASSERT_EQ(screen_->Press("?QBE:Aceptar"), "");
    ASSERT_TRUE(SelectOpen());
    EXPECT_EQ(Column(Page(), kEmployee), c.listed);
    EXPECT_EQ(screen_->Press("?Close"), "");
  }
}

TEST_F(SlcEmpvTest, ExportWritesEveryRowOfTheAgreementWithTheFourteenHeadings) {
  const std::vector<std::string> codes = Column(
      "SELECT EMPLEADO FROM EMPV WHERE TIPO = '01' AND CLASE = '02' AND CONVENIO = 'C01' ORDER BY EMPLEADO");
  OpenFromCaller(request::kSelect);
  ASSERT_TRUE(SelectOpen());
  // Kept to verify that writing out all the rows leaves the list paged as before.
  const size_t page = Page().size();
  ASSERT_EQ(screen_->Press("?EvoExportar"), "");
  ASSERT_EQ(screen_->Type("?EXP:FORMATO", "Texto ASCII"), "");
  ASSERT_EQ(screen_->Press("?OK"), "");
  ASSERT_TRUE(SelectOpen());
  std::ifstream file(folder_ / "Koru_SlcEMPV.txt");
  ASSERT_TRUE(file) << "no export file";
  std::vector<std::string> lines;
  // getline stops at the line feed, so a carriage return before it is removed here; otherwise the
  // last heading would not match.
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), codes.size() + 1);
  EXPECT_EQ(lines[0],
            "Empleado;Apellidos                Nombre;Fecha Antigüedad;Fecha de Retiro;Estado;Area;Oficio;"
            "Departamento;Centro de Costo;Grupo;Subgrupo;Ubicacion Geografica;tipo de nomina;Clase");
  // The semicolon is part of the comparison, so a longer code that merely begins with the expected
  // one does not match. Going by index also checks that the file is in code order.
  for (size_t i = 0; i < codes.size(); ++i)
    EXPECT_EQ(lines[i + 1].substr(0, codes[i].size() + 1), codes[i] + ";");
  // The list is paged again afterwards.
  EXPECT_EQ(Page().size(), page);
  EXPECT_EQ(screen_->Press("?Close"), "");
}

TEST_F(SlcEmpvTest, ARefusedClerkGetsNoWindowAndAViewOnlyClerkStillSelects) {
  SignIn("VISITA", "VISI");
  // The message comes up while the window is being opened, so its answer has to be arranged first.
  screen_->ExpectMessage("no tiene derechos para", kButtonOk);
  OpenFromCaller(request::kSelect, "1002");
  EXPECT_FALSE(SelectOpen());
  EXPECT_EQ(response_, response::kCancelled);
  // A refusal reads as a cancel to the caller, whose employee and X marker are as they were.
  EXPECT_EQ(left_, "1002/X");

  // The demo's query-only clerk may open the select, with no right flag.
  SignIn("CONSULTA", "CONS");
  OpenFromCaller(request::kSelect);
  ASSERT_TRUE(SelectOpen());
  EXPECT_FALSE(screen_->Find("?Select:2")->hidden());
  ASSERT_EQ(screen_->Pick(kList, 2), "");
  // Read before the press, because the list is gone once the select closes.
  const std::string picked = Highlighted()[kEmployee];
  EXPECT_EQ(screen_->Press("?Select:2"), "");
  EXPECT_EQ(response_, response::kCompleted);
  EXPECT_EQ(left_, picked + "/C01");
}

}  // namespace
}  // namespace koru

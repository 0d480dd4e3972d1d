// The employee select of the payroll over the demo company: the employees of
// the context's payroll under the retired, company, agreement and
// self-service rules (which no user variable lifts), the three tab orders
// with their locators, the Shift+click order, the chosen employee left in
// the caller's buffer, and the export.
#include "capture/slc_emp_n.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/capture_fixture.h"
#include "frame/thread_table.h"
#include "model/emp.h"
#include "model/qhl6.h"
#include "platform/classlib/sort_header_class.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr const char* kList = "?Browse:1";
constexpr const char* kTitle = "Consultar Empleados por Nomina Convenio";

// OpenFromCaller registers a caller and runs it, and response_ and left_ are filled when the
// select returns to that caller. Read them after the select has closed; until then they hold the
// values of the previous opening.
class SlcEmpNTest : public testing::CaptureFixture {
 protected:
  void SetUp() override { SetHubContext(); }

  // Opens the select from a caller that lends an EMP buffer holding
  // `employee`, with the select request, as another library would.
  void OpenFromCaller(const std::string& agreement, const std::string& employee = "") {
    // The caller is still inside the select when OpenFromCaller returns, so the lambda holds
    // copies of agreement and employee and reports back through `this`.
    module_->procedures().Register("Test:Caller",
                                   [this, agreement, employee](ThreadContext& t, const ProcedureArgs&) {
                                     ThreadTable<model::EMP> emp(*module_, t, *t.connection());
                                     emp.buffer().EMPLEADO = employee;
                                     emp.Lend();
                                     t.GlobalRequest = request::kSelect;
                                     module_->procedures().Call(t, "Koru:SlcEMPn", {agreement});
                                     response_ = t.GlobalResponse;
                                     left_ = Clip(emp.buffer().EMPLEADO.value());
                                   });
    Open("Test:Caller");
  }
  // The first column of every row of the list, paging down to its end.
  std::vector<std::string> Codes(size_t column = 0) {
    // Successive pages can overlap, so a code is added the first time it is seen, and paging ends
    // at a page that brings nothing new; twenty pages bound the loop. It begins at the page now
    // shown, so after a change of order scroll to the top first. Repeated values collapse into
    // one, which suits a column of unique codes.
    std::vector<std::string> out;
    for (int page = 0; page < 20; ++page) {
      size_t before = out.size();
      for (const auto& row : Page(kList))
        if (std::find(out.begin(), out.end(), row[column]) == out.end()) out.push_back(row[column]);
      if (out.size() == before) break;
      EXPECT_EQ(screen_->SendFieldEvent(kList, event::kPageDown), "");
    }
    return out;
  }
  void Variable(const std::string& key, const std::string& value, const std::string& user = "DEMO") {
    Sql("UPDATE VSV SET VALOR = '" + value + "' WHERE IDVARIABLE = '" + key + "' AND USUARIO = '" + user +
        "'");
  }
  // Builds the demo codes 1001 to 1032 that pass `keep`, in ascending order. The tests compare
  // whole vectors, so the list's order is checked along with its members.
  static std::vector<std::string> Admin(const std::function<bool(int)>& keep) {
    std::vector<std::string> out;
    for (int i = 1001; i <= 1032; ++i)
      if (keep(i)) out.push_back(std::to_string(i));
    return out;
  }

  std::optional<uint8_t> response_;
  std::string left_;
};

// The buffer rule is tried both ways: 1003 is chosen and replaces a blank code, then row 2 is
// highlighted over a caller holding 1005 and the window is closed, so 1005 must survive.
TEST_F(SlcEmpNTest, ListsThePayrollsEmployeesAndLeavesOnlyTheChosenOneInTheBuffer) {
  OpenFromCaller("");
  ASSERT_NE(screen_->FindWindow(kTitle), nullptr);
  EXPECT_FALSE(screen_->Find("?Select:2")->hidden());
  auto page = Page(kList);
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(page[0][0], "1001");
  EXPECT_EQ(page[0][1], "García Sánchez " + Column("SELECT NOMBRE FROM EMP WHERE EMPLEADO = '1001'").at(0));
  EXPECT_EQ(page[0][2], "12345678Z");
  // Pick counts rows from 1, unlike the page vector, so row 3 is 1003. The empty string it returns
  // means the action was accepted.
  ASSERT_EQ(screen_->Pick(kList, 3), "");
  EXPECT_EQ(screen_->Press("?Select:2"), "");
  EXPECT_EQ(response_, response::kCompleted);
  EXPECT_EQ(left_, "1003");

  OpenFromCaller("", "1005");
  ASSERT_EQ(screen_->Pick(kList, 2), "");
  EXPECT_EQ(screen_->Press("?Close"), "");
  EXPECT_EQ(response_, response::kCancelled);
  EXPECT_EQ(left_, "1005");
}

TEST_F(SlcEmpNTest, TheListKeepsToTheRetiredCompanyAgreementAndSelfServiceRules) {
  struct Case {
    const char* name;
    std::vector<std::string> sql;
    const char* user;
    const char* agreements;  // GLO:IND_CONVENIO
    const char* agreement;   // the parameter
    std::vector<std::string> employees;
  };
  // Worked from the 32 demo codes: hiding those who left drops 1010 and 1023 but keeps 1002, whose
  // state is NULL; agreement C02 holds the odd codes; the self-service clerk gets 1001, 1006, 1011
  // and so on to 1031, seven in all. C99 is tried with agreements on and off, giving nothing and
  // then everything.
  const std::vector<Case> cases = {
      {"every employee, those who left included", {}, "DEMO", "", "", Admin([](int) { return true; })},
      {"only those still employed, a never set state included",
       {"UPDATE VSV SET VALOR = 'X' WHERE IDVARIABLE = 'EmpRet' AND USUARIO = 'DEMO'",
        "UPDATE EMP SET ESTADO = NULL WHERE EMPLEADO = '1002'"},
       "DEMO",
       "",
       "",
       Admin([](int i) { return i != 1010 && i != 1023; })},
      {"the clerk's own variable says they may see those who left",
       {"UPDATE VSV SET VALOR = 'X' WHERE IDVARIABLE = 'EmpRet' AND USUARIO = 'DEMO'",
        "UPDATE VSV SET VALOR = 'N' WHERE IDVARIABLE = 'EmpRetDEMO' AND USUARIO = 'DEMO'"},
       "DEMO",
       "",
       "",
       Admin([](int) { return true; })},
      {"by company",
       {"UPDATE VSV SET VALOR = '1' WHERE IDVARIABLE = 'EmpXCia' AND USUARIO = 'DEMO'",
        "UPDATE EMP SET CDGCIA = '02' WHERE EMPLEADO = '1004'"},
       "DEMO",
       "",
       "",
       Admin([](int i) { return i != 1004; })},
      {"the agreement's employees", {}, "DEMO", "1", "C02", Admin([](int i) { return i % 2 == 1; })},
      {"an agreement without employees", {}, "DEMO", "1", "C99", {}},
      {"agreements off: the parameter is not a condition", {}, "DEMO", "0", "C99", Admin([](int) {
         return true;
       })},
      {"self-service always holds, Emp:SegCtl notwithstanding",
       {"UPDATE VSV SET VALOR = 'S' WHERE IDVARIABLE = 'Emp:SegCtl'"},
       "CONSULTA",
       "",
       "",
       Admin([](int i) { return (i - 1001) % 5 == 0; })},
  };
  // CONS is what CONSULTA signs in with below. The row lets that clerk open the select with none
  // of the four flags set, and it serves the whole loop.
  Sql("INSERT INTO ZDE (APLICACION, SUJETO, PROCESO, A_ADI, A_MOD, A_BOR, A_VERONLY) "
      "VALUES ('NOMINA', 'CONS', 'Koru:SlcEMPn', 0, 0, 0, 0)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SignIn(c.user, std::string(c.user) == "CONSULTA" ? "CONS" : "NOMI");
    // The variables exist once read; the first opening creates them.
    OpenFromCaller("");
    // This first opening has done its work: an UPDATE on a variable that has no row yet would
    // change nothing, and the case would then test the default.
    ASSERT_EQ(screen_->Press("?Close"), "");
    for (const std::string& s : c.sql) Sql(s);
    module_->GLO.IND_CONVENIO = c.agreements;
    OpenFromCaller(c.agreement);
    ASSERT_NE(screen_->FindWindow(kTitle), nullptr);
    EXPECT_EQ(Codes(), c.employees);
    ASSERT_EQ(screen_->Press("?Close"), "");
    // The resets undo the case for the next one. In LIKE the underscore stands for one character,
    // so 'EmpRet_%' reaches EmpRetDEMO but not EmpRet itself, which goes back to blank instead of
    // S.
    Sql("UPDATE VSV SET VALOR = '' WHERE IDVARIABLE = 'EmpRet'");
    Sql("UPDATE VSV SET VALOR = 'S' WHERE IDVARIABLE LIKE 'EmpRet_%'");
    Sql("UPDATE VSV SET VALOR = '0' WHERE IDVARIABLE = 'EmpXCia'");
    Sql("UPDATE VSV SET VALOR = 'N' WHERE IDVARIABLE = 'Emp:SegCtl'");
    // There is no WHERE clause: 1004 is put back by setting all employees to company 01.
    Sql("UPDATE EMP SET CDGCIA = '01'");
  }
}

TEST_F(SlcEmpNTest, EachTabOrdersAndLocatesByItsOwnColumn) {
  OpenFromCaller("");
  // By surname: the locator positions, and the highlighted surname shows in it.
  ASSERT_EQ(screen_->ChooseTab("?Tab:2"), "");
  // Codes pages downward from where the list stands, so it has to start at the first row of the
  // new order.
  ASSERT_EQ(screen_->SendFieldEvent(kList, event::kScrollTop), "");
  EXPECT_EQ(Codes(), Column("SELECT EMPLEADO FROM EMP WHERE TIPO_NOM = '01' AND CLASE_NOM = '01' "
                            "ORDER BY APELLIDO, EMPLEADO"));
  std::string surname = Column("SELECT APELLIDO FROM EMP WHERE EMPLEADO = '1020'").at(0);
  ASSERT_EQ(screen_->Type("?EMP:APELLIDO", surname), "");
  auto highlighted = Highlighted(kList);
  ASSERT_FALSE(highlighted.empty());
  // Others may share the surname of 1020, so the located row is checked for the typed text and not
  // for the code. Index 15 is the separate surname column; index 1 has surname and name joined.
  EXPECT_EQ(highlighted[15].substr(0, surname.size()), surname);
  ASSERT_EQ(screen_->Pick(kList, 2), "");
  EXPECT_EQ(screen_->Find("?EMP:APELLIDO")->text, Highlighted(kList)[15]);

  // By document.
  ASSERT_EQ(screen_->ChooseTab("?Tab:3"), "");
  ASSERT_EQ(screen_->SendFieldEvent(kList, event::kScrollTop), "");
  EXPECT_EQ(Codes(), Column("SELECT EMPLEADO FROM EMP WHERE TIPO_NOM = '01' AND CLASE_NOM = '01' "
                            "ORDER BY DOCTO_IDENT, EMPLEADO"));
  ASSERT_EQ(screen_->Press("?Close"), "");
}

TEST_F(SlcEmpNTest, AShiftClickOnTheFirstRowOrdersByTheColumnUnderTheMouse) {
  // By code 1001 is first and with this name it is last by name, so the first row alone tells
  // which order is in force.
  Sql("UPDATE EMP SET NOMBRE = 'Zzz' WHERE EMPLEADO = '1001'");
  struct Case {
    // Both count from 1, so column 17 is the name that a page row holds at index 16.
    size_t row, column;
    bool reorders;
  };
  const Case cases[] = {
      {1, 17, true},   // "Nombre": 1001 goes last
      {2, 17, false},  // not the first row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "/" + std::to_string(c.column));
    OpenFromCaller("");
    Control* list = screen_->Find(kList);
    // The click position has to be in the control before the key is sent, because PressKey passes
    // just the key and the control's name.
    list->mouse_down_row = c.row;
    list->mouse_down_column = c.column;
    ASSERT_EQ(screen_->PressKey(mouse_key::kShiftLeft, kList), "");
    ASSERT_EQ(screen_->SendFieldEvent(kList, event::kScrollTop), "");
    EXPECT_EQ(Page(kList).at(0)[0] == "1001", !c.reorders);
    ASSERT_EQ(screen_->Press("?Close"), "");
  }
}

TEST_F(SlcEmpNTest, ExportWritesEveryListedEmployeeWithTheSeventeenHeadings) {
  OpenFromCaller("");
  ASSERT_NE(screen_->FindWindow(kTitle), nullptr);
  ASSERT_EQ(screen_->Press("?EvoExportar"), "");
  ASSERT_EQ(screen_->Type("?EXP:FORMATO", "Texto ASCII"), "");
  ASSERT_EQ(screen_->Press("?OK"), "");
  std::ifstream file(folder_ / "Koru_SlcEMPn.txt");
  ASSERT_TRUE(file) << "no export file";
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  // One heading line plus the 32 employees 1001 to 1032.
  ASSERT_EQ(lines.size(), 33u);
  EXPECT_EQ(lines[0],
            "Empleado;Apellidos                Nombre;Documento de Identidad;Antiguedad;Ingreso;Estado;Area;"
            "Oficio;Departamento;Centro de Costo;Grupo;Subgrupo;Ubicacion Geografica;Tipo de Nómina;"
            "Clase de Nómina;Apellido;Nombre");
  EXPECT_EQ(lines[1].substr(0, 5), "1001;");
  ASSERT_EQ(screen_->Press("?Close"), "");
}

}  // namespace
}  // namespace koru

// The employee confirmation list of the criteria runs: the employees of the
// statement it is handed, continue and cancel, and the statements it refuses.
#include "generation/win_slc_emp_f.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/module_fixture.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

// The statement as the criteria run composes it, with its double blanks.
const std::string kPayrollStatement =
    "SELECT * FROM EMP  WHERE  EMP.TIPO_NOM = '02' AND  EMP.CLASE_NOM = '01' AND  EMP.ESTADO = '' "
    "ORDER BY EMP.APELLIDO,EMP.EMPLEADO";

class WinSlcEmpFTest : public testing::ModuleFixture {
 protected:
  // Opens the list from a caller's thread, as the criteria run does, and
  // keeps the response it leaves.
  void OpenWith(const std::string& statement) {
    returned_ = false;
    module_->procedures().Register("Test:Run", [this, statement](ThreadContext& t, const ProcedureArgs&) {
      t.GlobalResponse = 0;
      module_->procedures().Call(t, kWinSlcEmpFProcedure, {statement});
      response_ = t.GlobalResponse;
      // The caller's connection writes again once the list is gone.
      wrote_after_ = t.connection()->Execute("UPDATE EMP SET NOMBRE = NOMBRE WHERE EMPLEADO = '1001'");
      returned_ = true;
    });
    Open("Test:Run");
  }
  // Code and name of every listed row, clipped.
  std::vector<std::string> Listed() {
    std::vector<std::string> out;
    for (auto& row : screen_->RowsOf(kWinSlcEmpFList)) out.push_back(Clip(row.at(0)) + "|" + Clip(row.at(1)));
    return out;
  }
  // The same rows as the database gives them for `statement`.
  std::vector<std::string> Expected(const std::string& where_and_order) {
    return Column("SELECT EMPLEADO " + ConcatSql() + " '|' " + ConcatSql() + " APELLIDO " + ConcatSql() +
                  " ' ' " + ConcatSql() + " NOMBRE FROM EMP " + where_and_order);
  }
  static std::string ConcatSql() { return "||"; }

  bool returned_ = false;
  uint8_t response_ = 0;
  bool wrote_after_ = false;
};

TEST_F(WinSlcEmpFTest, ListsTheStatementsEmployeesAndContinues) {
  OpenWith(kPayrollStatement);
  ASSERT_EQ(screen_->TopWindow()->title, "Empleados Seleccionados por Factor");
  std::vector<std::string> expected =
      Expected("WHERE TIPO_NOM = '02' AND CLASE_NOM = '01' AND ESTADO = '' ORDER BY APELLIDO, EMPLEADO");
  ASSERT_EQ(expected.size(), 8u);
  EXPECT_EQ(Listed(), expected);
  // The field shows the statement's first 255 characters.
  EXPECT_EQ(Clip(screen_->ValueOf(kWinSlcEmpFStatement)), kPayrollStatement.substr(0, 255));
  EXPECT_EQ(screen_->Find(kWinSlcEmpFContinue)->text, "Continuar ");
  ASSERT_EQ(screen_->Press(kWinSlcEmpFContinue), "");
  ASSERT_TRUE(returned_);
  EXPECT_EQ(response_, response::kCompleted);
  EXPECT_TRUE(wrote_after_);
  EXPECT_TRUE(screen_->ClipboardTexts().empty());
}

TEST_F(WinSlcEmpFTest, CancelOrCloseAnswersCancelledAndAnEmptyResultStillContinues) {
  struct Case {
    const char* how;
    std::string statement;
    size_t rows;
    bool press_continue;
    bool press_cancel;
    uint8_t response;
  };
  const std::vector<Case> cases = {
      {"cancel", kPayrollStatement, 8, false, true, response::kCancelled},
      {"close", kPayrollStatement, 8, false, false, response::kCancelled},
      {"no rows", "SELECT * FROM EMP WHERE EMP.TIPO_NOM = 'ZZ' ORDER BY EMP.APELLIDO", 0, true, false,
       response::kCompleted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    OpenWith(c.statement);
    EXPECT_EQ(Listed().size(), c.rows);
    if (c.press_continue)
      ASSERT_EQ(screen_->Press(kWinSlcEmpFContinue), "");
    else if (c.press_cancel)
      ASSERT_EQ(screen_->Press(kWinSlcEmpFCancel), "");
    else
      ASSERT_EQ(screen_->CloseTopWindow(), "");
    ASSERT_TRUE(returned_);
    EXPECT_EQ(response_, c.response);
  }
}

TEST(EmployeeQueryTest, AcceptsOneQueryOfWholeEmployeeRowsOnly) {
  struct Case {
    const char* statement;
    bool accepted;
  };
  const Case cases[] = {
      {"SELECT * FROM EMP  WHERE  EMP.TIPO_NOM = '01' ORDER BY EMP.APELLIDO", true},
      {"select *\n from\temp where (EMP.ESTADO = '')", true},
      // Separators and comment marks inside literals and quoted names are text.
      {"SELECT * FROM EMP WHERE EMP.NOMBRE = 'A; DROP TABLE EMP --' OR EMP.APELLIDO = 'O''Brien /*'", true},
      {"SELECT * FROM EMP WHERE \"EMP\".\"NOMBRE\" = 'x'", true},
      // Another table, another shape, another verb.
      {"SELECT * FROM ZUS WHERE 1 = 1", false},
      {"SELECT * FROM EMPX WHERE 1 = 1", false},
      {"SELECT EMPLEADO FROM EMP WHERE 1 = 1", false},
      {"SELECT * FROM EMP", false},
      {"SELECT * FROM EMP WHERE", false},
      {"SELECT * FROM EMP WHEREVER = 1", false},
      {"UPDATE EMP SET NOMBRE = 'X' WHERE 1 = 1", false},
      {"DELETE FROM EMP WHERE 1 = 1", false},
      {"", false},
      // Two statements.
      {"SELECT * FROM EMP WHERE 1 = 1; DELETE FROM EMP", false},
      {"SELECT * FROM EMP WHERE 1 = 1;", false},
      // Comments that would hide or join what follows.
      {"SELECT * FROM EMP WHERE 1 = 1 -- ORDER BY EMP.APELLIDO", false},
      {"SELECT * FROM EMP WHERE 1 = 1 /* */ ORDER BY EMP.APELLIDO", false},
      {"SELECT/**/* FROM EMP WHERE 1 = 1", false},
      // A literal left open, and an escape string whose end the quotes do not tell.
      {"SELECT * FROM EMP WHERE EMP.NOMBRE = 'x", false},
      {"SELECT * FROM EMP WHERE EMP.NOMBRE = E'\\'' ; DELETE FROM EMP --'", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsEmployeeQuery(c.statement), c.accepted) << c.statement;
}

TEST_F(WinSlcEmpFTest, ARefusedStatementStopsWithAnEmptyListAndRunsNothing) {
  const std::vector<std::string> refused = {
      "UPDATE EMP SET NOMBRE = 'X' WHERE 1 = 1",
      "SELECT * FROM EMP WHERE 1 = 1; UPDATE EMP SET NOMBRE = 'X'",
      "SELECT * FROM ZUS WHERE 1 = 1",
      "SELECT * FROM EMP WHERE 1 = 1 -- ORDER BY EMP.APELLIDO",
  };
  std::vector<std::string> names_before = Column("SELECT NOMBRE FROM EMP ORDER BY EMPLEADO");
  for (const std::string& statement : refused) {
    SCOPED_TRACE(statement);
    // The clerk goes on with the empty list, then continues.
    screen_->ExpectMessage("Sentencia no permitida", kButtonNo);
    OpenWith(statement);
    ASSERT_FALSE(screen_->Messages().empty());
    MessageBoxSpec stop = screen_->Messages().back();
    EXPECT_NE(stop.text.find(" EMP Sentencia no permitida"), std::string::npos) << stop.text;
    EXPECT_NE(stop.text.find(statement), std::string::npos);
    EXPECT_EQ(screen_->Clipboard(), statement);
    EXPECT_TRUE(Listed().empty());
    ASSERT_EQ(screen_->Press(kWinSlcEmpFContinue), "");
    EXPECT_EQ(response_, response::kCompleted);
  }
  EXPECT_EQ(Column("SELECT NOMBRE FROM EMP ORDER BY EMPLEADO"), names_before);
  // Ending the window at the stop message answers cancelled.
  screen_->ExpectMessage("Sentencia no permitida", kButtonYes);
  OpenWith(refused.front());
  ASSERT_TRUE(returned_);
  EXPECT_EQ(response_, response::kCancelled);
}

TEST_F(WinSlcEmpFTest, AStatementTheDatabaseRefusesStopsWithItsErrorAndTheListStaysEmpty) {
  const std::string statement = "SELECT * FROM EMP WHERE EMP.NO_SUCH_COLUMN = 1";
  screen_->ExpectMessage(statement, kButtonNo);
  OpenWith(statement);
  EXPECT_TRUE(Listed().empty());
  EXPECT_EQ(screen_->Clipboard(), statement);
  ASSERT_EQ(screen_->Press(kWinSlcEmpFContinue), "");
  EXPECT_EQ(response_, response::kCompleted);
  EXPECT_TRUE(wrote_after_);
}

}  // namespace
}  // namespace koru

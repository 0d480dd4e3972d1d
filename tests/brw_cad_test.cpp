// The concept groupings over the demo's grouping "HEXT": the rows of the
// grouping in force with their concepts' descriptions, edited in place (a
// known concept stands, another opens the concept select), the grouping
// that a user variable fixes, the rights, and the window as a lookup.
#include "transfers/brw_cad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/capture_fixture.h"
#include "frame/thread_table.h"
#include "model/cad.h"
#include "model/cpt.h"
#include "platform/classlib/edit_class.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kTitle = "Agrupación de Conceptos";

// Tests talk to the two registered procedures through members: request_ and chosen_ go in before a
// window opens or a cell is left, and response_, left_ and selects_ come back out.
class BrwCadTest : public testing::CaptureFixture {
 protected:
  void SetUp() override {
    // The sibling's concept select: chooses `chosen_` in the caller's CPT
    // buffer, or cancels when it is empty.
    module_->procedures().Register("JU2:SLCCPT", [this](ThreadContext& t, const ProcedureArgs&) {
      ++selects_;
      // Set before the early return, so an empty chosen_ or a caller without a CPT buffer both
      // count as a cancel.
      t.GlobalResponse = response::kCancelled;
      auto* cpt = dynamic_cast<model::CPT*>(module_->siblings().buffers().Find(t, "CPT"));
      if (chosen_.empty() || !cpt) return;
      cpt->CONCEPTO = chosen_;
      t.GlobalResponse = response::kCompleted;
    });
    // Stands in for a calling procedure. It lends its CAD buffer before the call, so a lookup has
    // somewhere to leave its row, and copies the response and the concept out before the table
    // goes out of scope.
    module_->procedures().Register("Test:Caller", [this](ThreadContext& t, const ProcedureArgs&) {
      ThreadTable<model::CAD> cad(*module_, t, *t.connection());
      cad.Lend();
      t.GlobalRequest = request_;
      module_->procedures().Call(t, "Kapu:BrwCAD");
      response_ = t.GlobalResponse;
      left_ = Clip(cad.buffer().CONCEPTO.value());
    });
  }
  void OpenGroupings(uint8_t request = 0) {
    request_ = request;
    Open("Test:Caller");
  }
  // Columns count from zero: the concept is at 1, which is the default here, and its description
  // at 2.
  std::vector<std::string> Rows(size_t column = 1) { return Column(Page("?List"), column); }
  std::vector<std::string> Stored(const std::string& grouping) {
    return Column("SELECT CONCEPTO FROM CAD WHERE AGRUPACION = '" + grouping + "' ORDER BY CONCEPTO");
  }
  // An UPDATE changes nothing while the variable's row does not exist, so the window must have
  // been opened once for DEMO before this has an effect.
  void Grouping(const std::string& value) {
    Sql("UPDATE VSV SET VALOR = '" + value + "' WHERE IDVARIABLE = 'Kotru:GrbAgr' AND USUARIO = 'DEMO'");
  }

  uint8_t request_ = 0;
  uint8_t response_ = 0;
  std::string left_;
  std::string chosen_;
  // Counts every call within a test and is not reset, so later expectations include the earlier
  // calls.
  int selects_ = 0;
};

TEST_F(BrwCadTest, ListsTheGroupingInForceAndInsertsInPlace) {
  const std::vector<std::string> hext =
      Column("SELECT CONCEPTO FROM CAD WHERE AGRUPACION = 'HEXT' ORDER BY CONCEPTO");
  ASSERT_FALSE(hext.empty());
  OpenGroupings();
  ASSERT_NE(screen_->FindWindow(kTitle), nullptr);
  // The variable was created with its default.
  EXPECT_EQ(Column("SELECT VALOR FROM VSV WHERE IDVARIABLE = 'Kotru:GrbAgr' AND USUARIO = 'DEMO'"),
            (std::vector<std::string>{"HEXT"}));
  EXPECT_EQ(Rows(), hext);
  std::string description = Column("SELECT DESCRIPCION FROM CPT WHERE CONCEPTO = '" + hext[0] + "'").at(0);
  EXPECT_EQ(Page("?List")[0][2], Clip(Utf8Prefix(description, 30)));

  // A known concept stands without the select; its description fills in.
  ASSERT_EQ(screen_->Press("?Insert"), "");
  ASSERT_EQ(screen_->Type("?EIP:CAD:CONCEPTO", "0020"), "");
  ASSERT_EQ(screen_->PressKey(key::kTab, "?EIP:CAD:CONCEPTO"), "");
  EXPECT_EQ(selects_, 0);
  ASSERT_EQ(screen_->PressKey(key::kTab, "?EIP:LOC:NMBCPT"), "");
  ASSERT_EQ(screen_->Type("?EIP:CAD:PORCENT", "50"), "");
  ASSERT_EQ(screen_->PressKey(key::kEnter, "?EIP:CAD:PORCENT"), "");
  // The grouping was never typed, so finding HEXT here shows that the insert filled it in from the
  // grouping in force.
  EXPECT_EQ(Column("SELECT AGRUPACION FROM CAD WHERE CONCEPTO = '0020' AND PORCENT = 50"),
            (std::vector<std::string>{"HEXT"}));
  EXPECT_NE(std::find(Rows().begin(), Rows().end(), "0020"), Rows().end());
  ASSERT_EQ(screen_->Press("?Close"), "");
}

TEST_F(BrwCadTest, AnUnknownConceptOpensTheSelectAndACancelKeepsTheCellOpen) {
  OpenGroupings();
  const std::vector<std::string> before = Stored("HEXT");
  ASSERT_EQ(screen_->Press("?Insert"), "");
  ASSERT_EQ(screen_->Type("?EIP:CAD:CONCEPTO", "9999"), "");
  // chosen_ is still empty, so this call cancelled: the typed 9999 stays and the cell keeps the
  // focus.
  EXPECT_EQ(selects_, 1);
  EXPECT_EQ(screen_->ValueOf("?EIP:CAD:CONCEPTO"), "9999");
  EXPECT_EQ(screen_->TopWindow()->focus(), screen_->Find("?EIP:CAD:CONCEPTO")->id());

  chosen_ = "0040";
  ASSERT_EQ(screen_->PressKey(key::kTab, "?EIP:CAD:CONCEPTO"), "");
  // The text was not changed; leaving the cell with Tab checks 9999 again, and this time the
  // select answers 0040.
  EXPECT_EQ(selects_, 2);
  EXPECT_EQ(screen_->ValueOf("?EIP:CAD:CONCEPTO"), "0040");
  ASSERT_EQ(screen_->PressKey(key::kTab, "?EIP:LOC:NMBCPT"), "");
  ASSERT_EQ(screen_->Type("?EIP:CAD:PORCENT", "25"), "");
  ASSERT_EQ(screen_->PressKey(key::kEnter, "?EIP:CAD:PORCENT"), "");
  // One row more, not two: the cancelled try stored nothing.
  EXPECT_EQ(Stored("HEXT").size(), before.size() + 1);
  EXPECT_EQ(Column("SELECT CONCEPTO FROM CAD WHERE AGRUPACION = 'HEXT' AND PORCENT = 25"),
            (std::vector<std::string>{"0040"}));
}

TEST_F(BrwCadTest, TheUserVariableFixesTheGrouping) {
  Sql("INSERT INTO CAD (AGRUPACION, CONCEPTO, PORCENT) VALUES ('', '0010', 100)");
  Sql("INSERT INTO CAD (AGRUPACION, CONCEPTO, PORCENT) VALUES ('BONO', '0011', 40)");
  OpenGroupings();  // creates the variable
  ASSERT_EQ(screen_->Press("?Close"), "");
  struct Case {
    const char* value;
    std::vector<std::string> rows;
  };
  // The match is on the whole value: a blank variable lists only the row with a blank grouping,
  // not every row, and BONOS does not pick up the row of BONO.
  const Case cases[] = {{"BONO", {"0011"}}, {"", {"0010"}}, {"BONOS", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Grouping(c.value);
    OpenGroupings();
    EXPECT_EQ(Rows(), c.rows);
    ASSERT_EQ(screen_->Press("?Close"), "");
  }
}

TEST_F(BrwCadTest, AsALookupItLeavesTheChosenRowInTheCallersBuffer) {
  OpenGroupings(request::kSelect);
  ASSERT_EQ(screen_->Pick("?List", 2), "");
  // Pick counts rows from 1 and Page from 0, so row 2 is index 1. The concept is read before
  // Select ends the window.
  std::string concept_code = Page("?List")[1][1];
  ASSERT_EQ(screen_->Press("?Select"), "");
  EXPECT_EQ(response_, response::kCompleted);
  EXPECT_EQ(left_, concept_code);

  OpenGroupings(request::kSelect);
  ASSERT_EQ(screen_->Press("?Close"), "");
  EXPECT_EQ(response_, response::kCancelled);
}

TEST_F(BrwCadTest, WithoutAnyRightTheListIsForViewingOnly) {
  Sql("INSERT INTO ZDE (APLICACION, SUJETO, PROCESO, A_ADI, A_MOD, A_BOR, A_VERONLY) "
      "VALUES ('NOMINA', 'CONS', 'Kapu:BrwCAD', 0, 0, 0, 0)");
  SignIn("CONSULTA", "CONS");
  OpenGroupings();
  ASSERT_NE(screen_->FindWindow(kTitle), nullptr);
  const std::vector<std::string> before = Stored("HEXT");
  // The results of both presses are ignored on purpose; what counts is that no edit cell shows and
  // the stored rows are unchanged.
  screen_->Press("?Insert");
  screen_->Press("?Delete");
  // Find may give null when no cell was ever made, so a missing control and a hidden one both
  // pass.
  EXPECT_EQ(screen_->Find("?EIP:CAD:CONCEPTO") && !screen_->Find("?EIP:CAD:CONCEPTO")->hidden(), false);
  EXPECT_EQ(Stored("HEXT"), before);
  ASSERT_EQ(screen_->Press("?Close"), "");

  // This test adds a rights row for CONS only; for VISI the window does not open at all and the
  // caller gets a cancel.
  SignIn("VISITA", "VISI");
  OpenGroupings();
  EXPECT_EQ(screen_->FindWindow(kTitle), nullptr);
  EXPECT_EQ(response_, response::kCancelled);
}

}  // namespace
}  // namespace koru

// The transfer browse over the demo company: the employees' transfers in key
// order with their names, never another entity's; the jump by employee-code
// prefix; insert, change and delete through the transfer form with every
// right, for viewing only without any, refused without access; the buttons
// and menu that follow the rights; the browse as a lookup.
#include "transfers/brw_dtrv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/transfer_fixture.h"
#include "transfers/frm_dtrv.h"

namespace koru {
namespace {

// Opens the transfer browse from a small menu procedure registered in SetUp and checks it from
// outside, through the screen and the DTRV and ZDE tables. The menu lends its own DTRV buffer,
// passes browse_request_ on and, once the browse returns, keeps its response and the CNSDTRV left
// in that buffer. OpenBrowse therefore comes before any step on the screen, while browse_response_
// and left_ mean something only after the browse has ended.
class BrwDtrvTest : public testing::TransferFixture {
 protected:
  void SetUp() override {
    module_->procedures().Register("Prueba:Menu", [this](ThreadContext& t, const ProcedureArgs&) {
      ThreadTable<model::DTRV> dtrv(*module_, t, *t.connection());
      // Lent before the call, so that the row the browse leaves in this buffer can still be read
      // here after it returns.
      dtrv.Lend();
      t.GlobalRequest = browse_request_;
      module_->procedures().Call(t, "Koru:BrwDTRV");
      browse_response_ = t.GlobalResponse;
      left_ = Clip(dtrv.buffer().CNSDTRV.value());
      returned_ = true;
    });
  }
  // The flag is cleared before opening because a refused browse has already returned when Open
  // comes back; clearing it later would wipe that result.
  void OpenBrowse(uint8_t request = 0) {
    browse_request_ = request;
    returned_ = false;
    Open("Prueba:Menu");
  }
  // "employee/kind/new value" of every shown row.
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    // Column 1, the employee's name, is left out; the tests that need it read the page themselves.
    for (const auto& r : Page()) out.push_back(r.at(0) + "/" + r.at(2) + "/" + r.at(3));
    return out;
  }
  // Access without any flag is a row of zeros, which is not the same as having no row: the VISI
  // group gets none here. The form needs its own row because the test goes on from the browse into
  // it.
  void GrantViewing() {
    for (const char* key : {"Koru:BrwDTRV", "Koru:FrmDTRV"})
      Sql(std::string("INSERT INTO ZDE (APLICACION, SUJETO, PROCESO, A_ADI, A_MOD, A_BOR, A_VERONLY) "
                      "VALUES ('NOMINA', 'CONS', '") +
          key + "', 0, 0, 0, 0)");
  }

  uint8_t browse_request_ = 0;
  uint8_t browse_response_ = 0;
  std::string left_;
  bool returned_ = false;
};

TEST_F(BrwDtrvTest, ListsTheEmployeesTransfersInKeyOrderAndJumpsByCodePrefix) {
  // The whole list is compared below, so the demo's own transfers must go first. The rows are then
  // stored out of key order, which makes the sequence on screen the browse's doing.
  Sql("DELETE FROM DTRV");
  Store({"1003", "Ccosto", "1000", "2026-05-01", "2026-06-01", "1200", "C3", "01"});
  Store({"1001", "Ccosto", "1200", "2026-06-01", "2026-07-01", "2100", "C2", "02"});
  Store({"1001", "Ccosto", "1000", "2026-03-01", "2026-04-01", "1200", "C1", "01"});
  Store({"1001", "Area", "CONTA", "2026-03-01", "2026-04-01", "TESOR", "C4", "01"});
  Store({"7777", "Nivel", "N1", "2026-03-01", "2026-04-01", "N2", "C5", "01"});
  // Same code and index as an employee's transfer but of entity CIA, so only the entity can keep
  // it out of the list.
  Sql("INSERT INTO DTRV (CNSDTRV, ENTIDAD, CODIGOENTIDAD, INDICE, DATOINDICE) VALUES ('C6', 'CIA', '1001', "
      "'Ccosto', '3100')");
  OpenBrowse();
  ASSERT_NE(screen_->FindWindow(kBrwDtrvTitle), nullptr);
  const std::vector<std::string> all = {"1001/Area/TESOR", "1001/Ccosto/1200", "1001/Ccosto/2100",
                                        "1003/Ccosto/1200", "7777/Nivel/N2"};
  EXPECT_EQ(Rows(), all);
  const auto rows = Page();
  const std::string name = Column("SELECT APELLIDO FROM EMP WHERE EMPLEADO = '1001'").at(0) + " " +
                           Column("SELECT NOMBRE FROM EMP WHERE EMPLEADO = '1001'").at(0);
  EXPECT_EQ(rows[0][1], Clip(Utf8Prefix(name, 40)));
  EXPECT_EQ(rows[4][1], "");  // no such employee
  // The remaining columns of the second row, C1: the stored 2026-03-01 appears as 01.03.2026, and
  // column 8 holds the CNSDTRV.
  EXPECT_EQ(rows[1][4] + " " + rows[1][5] + " " + rows[1][6] + " " + rows[1][7] + " " + rows[1][8] + " " +
                rows[1][9],
            "1000 01.03.2026 01.04.2026 01 C1 EMP");
  EXPECT_FALSE(screen_->Find("?Browse:1")->hidden());
  EXPECT_TRUE(screen_->Find("?Select:2")->hidden());

  // The prefix leaves its first transfer highlighted in the whole list.
  struct Case {
    const char* prefix;
    const char* highlighted;
  };
  // The prefix 100 fits the codes 1001 and 1003 and must stop at the first of them; 77 finds a
  // code that has no employee.
  for (const Case& c : {Case{"100", "1001"}, Case{"1003", "1003"}, Case{"77", "7777"}}) {
    SCOPED_TRACE(c.prefix);
    ASSERT_EQ(screen_->Type("?LOC:CODIGOENTIDAD", c.prefix), "");
    EXPECT_EQ(Rows(), all);
    ASSERT_FALSE(Highlighted().empty());
    EXPECT_EQ(Highlighted()[0], c.highlighted);
  }
  ASSERT_EQ(screen_->Press("?Close"), "");
  EXPECT_EQ(browse_response_, response::kCancelled);
}

TEST_F(BrwDtrvTest, EveryRightInsertsChangesAndDeletesThroughTheForm) {
  // The demo's transfers stay in place here, so the counts are checked against this starting
  // number.
  const int before = Count();
  OpenBrowse();
  ASSERT_EQ(screen_->Press("?Insert:4"), "");
  ASSERT_NE(screen_->FindWindow(kFrmDtrvInsertTitle), nullptr);
  ASSERT_EQ(screen_->Type("?DTRV:CODIGOENTIDAD", "1001"), "");
  ASSERT_EQ(screen_->Type("?DTRV:INDICE", "Nivel"), "");
  ASSERT_EQ(screen_->Type("?DTRV:DATOINDICE", "N3"), "");
  ASSERT_EQ(screen_->Press("?OK"), "");
  ASSERT_EQ(Count(), before + 1);
  const int id = Newest();
  EXPECT_NE(std::find(Rows().begin(), Rows().end(), "1001/Nivel/N3"), Rows().end());

  // The new row is highlighted after the insert; change it, then delete it.
  ASSERT_EQ(Highlighted().at(0) + "/" + Highlighted().at(2), "1001/Nivel");
  ASSERT_EQ(screen_->Press("?Change:4"), "");
  ASSERT_NE(screen_->FindWindow(kFrmDtrvChangeTitle), nullptr);
  ASSERT_EQ(screen_->Type("?DTRV:DATOINDICE", "N4"), "");
  ASSERT_EQ(screen_->Press("?OK"), "");
  EXPECT_EQ(Read(id)->DATOINDICE.value(), "N4");
  EXPECT_EQ(Count(), before + 1);
  // The highlight must still be on the changed row, since Delete acts on whatever row is
  // highlighted.
  ASSERT_EQ(Highlighted().at(3), "N4");
  ASSERT_EQ(screen_->Press("?Delete:4"), "");
  ASSERT_EQ(screen_->Press("?OK"), "");
  EXPECT_EQ(Read(id), nullptr);
  EXPECT_EQ(Count(), before);
  ASSERT_EQ(screen_->Press("?Close"), "");
}

TEST_F(BrwDtrvTest, TheButtonsAndTheFormFollowTheRights) {
  GrantViewing();
  struct Case {
    const char* name;
    const char* user;
    const char* group;
    const char* rights;  // the clerk's flags on the browse, when changed
    bool opens;
    std::vector<std::string> visible;
    bool popup;
  };
  // The order matters: the second case changes the NOMI row for good, so the case with every right
  // has to run before it. The last two cases sign in under other groups and are not touched by
  // that change.
  const std::vector<Case> cases = {
      {"every right", "DEMO", "NOMI", nullptr, true, {"?Insert:4", "?Change:4", "?Delete:4"}, true},
      {"insert only", "DEMO", "NOMI", "A_ADI = 1, A_MOD = 0, A_BOR = 0", true, {"?Insert:4"}, false},
      {"no flag: every button, the form for viewing",
       "CONSULTA",
       "CONS",
       nullptr,
       true,
       {"?Insert:4", "?Change:4", "?Delete:4"},
       false},
      {"refused", "VISITA", "VISI", nullptr, false, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.rights)
      Sql(std::string("UPDATE ZDE SET ") + c.rights + " WHERE SUJETO = 'NOMI' AND PROCESO = 'Koru:BrwDTRV'");
    SignIn(c.user, c.group);
    // Announced before opening, because the refusal appears while the browse is still starting.
    if (!c.opens) screen_->ExpectMessage("no tiene derechos para", kButtonOk);
    OpenBrowse();
    EXPECT_EQ(returned_, !c.opens);
    if (!c.opens) continue;
    std::vector<std::string> visible;
    for (const char* b : {"?Insert:4", "?Change:4", "?Delete:4"})
      if (!screen_->Find(b)->hidden()) visible.push_back(b);
    EXPECT_EQ(visible, c.visible);
    Control* popup = screen_->Find("?Browse:1:Popup");
    // A menu that does not exist and one that is hidden count the same.
    EXPECT_EQ(popup && !popup->hidden(), c.popup);
    if (std::string(c.user) == "CONSULTA") {
      const int rows = Count();
      for (const char* b : {"?Insert:4", "?Change:4", "?Delete:4"}) {
        ASSERT_EQ(screen_->Press(b), "") << b;
        ASSERT_NE(screen_->FindWindow(kFrmDtrvViewTitle), nullptr) << b;
        // A non-empty answer means the field refused the typing, as it must when the form is only
        // for viewing.
        EXPECT_NE(screen_->Type("?DTRV:DATOINDICE", "X"), "") << b;
        ASSERT_EQ(screen_->Press("?OK"), "") << b;
        EXPECT_EQ(Count(), rows) << b;
      }
    }
    ASSERT_EQ(screen_->Press("?Close"), "");
  }
}

TEST_F(BrwDtrvTest, AsALookupItLeavesTheChosenTransfer) {
  OpenBrowse(request::kSelect);
  ASSERT_FALSE(screen_->Find("?Select:2")->hidden());
  // Pick counts rows from 1 and Page from 0, so row 2 here is at(1) below.
  ASSERT_EQ(screen_->Pick("?Browse:1", 2), "");
  // Read before Select is pressed, while the browse is still on the screen.
  const std::string chosen = Page().at(1).at(8);
  ASSERT_EQ(screen_->Press("?Select:2"), "");
  EXPECT_EQ(browse_response_, response::kCompleted);
  EXPECT_EQ(left_, chosen);
}

}  // namespace
}  // namespace koru

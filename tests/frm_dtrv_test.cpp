// The transfer form over the demo company: the previous-value rule over a
// chain of earlier transfers (ties, a blank consecutive, an unset date, other
// kinds), the insert that follows a proposal, a change that keeps the stored
// previous value, delete and view, and the field rules with their lists.
#include "transfers/frm_dtrv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/transfer_fixture.h"
#include "model/emp.h"
#include "transfers/transfer_rule.h"

namespace koru {
namespace {

using testing::StoredTransfer;

// Employee 1001 of the demo: cost centre 1100, area CONTA, seniority
// 1 January 2012.
constexpr const char* kEmployee = "1001";
// DateFromParts takes month, day, year. The two ones hide the order here, but 3, 5, 2026 stands
// for 5 March in the consecutive test below.
int32_t Seniority() { return DateFromParts(1, 1, 2012); }

// Screen steps such as Type and Press return an empty text when they are carried out, and another
// text when the control refuses them. That is why the tests compare with "" for a step that must
// work and expect something else on a locked form.
class FrmDtrvTest : public testing::TransferFixture {
 protected:
  // Transfers already held by the demo employee would take part in the search for the latest one,
  // so they are removed and each test stores the chain it needs.
  void SetUp() override { Sql("DELETE FROM DTRV WHERE CODIGOENTIDAD = '1001'"); }
  // Opens an insert, gives the employee and the kind.
  void StartInsert(const std::string& kind) {
    // The employee goes in before the kind, because accepting the kind starts the search for that
    // employee's latest transfer. A failed ASSERT here leaves only this helper and the calling
    // test goes on.
    OpenForm(request::kInsert);
    ASSERT_NE(screen_->FindWindow(kFrmDtrvInsertTitle), nullptr);
    ASSERT_EQ(screen_->Type("?DTRV:CODIGOENTIDAD", kEmployee), "");
    ASSERT_EQ(screen_->Type("?DTRV:INDICE", kind), "");
  }
  // Needs an open window with a control in focus: neither pointer is tested before use.
  std::string Focused() { return screen_->TopWindow()->Get(screen_->TopWindow()->focus())->label(); }
};

TEST(TransferRuleTest, TheEmployeeFieldOfAKindAndTheConsecutive) {
  model::EMP emp;
  emp.AREA = "CONTA";
  emp.CCOSTO = "1100";
  emp.TIPO_NOM = "01";
  emp.SUBDIVISION = "ADMFIN";
  // The kind is matched without regard to letter case or trailing blanks. Tercero and Otro have no
  // value in the employee record behind them and give an empty text.
  const std::pair<const char*, const char*> kinds[] = {
      {"Area", "CONTA"},         {"AREA  ", "CONTA"},       {"ccosto", "1100"}, {"TipoNomina", "01"},
      {"Subdivision", "ADMFIN"}, {"SubDivision", "ADMFIN"}, {"Tercero", ""},    {"Otro", ""}};
  for (const auto& [kind, value] : kinds) EXPECT_EQ(EmployeeValueOfKind(emp, kind), value) << kind;

  // The date is written as year, month, day, and the second number follows without padding. So the
  // length varies: 1 makes nine characters and 8640000 makes fifteen, the two bounds checked after
  // a save further down.
  EXPECT_EQ(TransferConsecutive(DateFromParts(3, 5, 2026), 1), "202603051");
  EXPECT_EQ(TransferConsecutive(DateFromParts(12, 31, 2026), 8640000), "202612318640000");
}

TEST_F(FrmDtrvTest, TheInsertProposesFromTheLatestTransferOfTheKindOrFromTheEmployee) {
  struct Case {
    const char* name;
    std::vector<StoredTransfer> earlier;  // stored in this order
    const char* kind;
    const char* before;
    int32_t from;
  };
  // In a stored row the previous value, the Del date, the Al date and the new value follow the
  // kind. The proposal takes over the end of the latest transfer: with Del 2026-06-01, Al
  // 2026-07-01 and new value 2100, the insert proposes 2100 as previous value, starting on 1 July.
  const std::vector<Case> cases = {
      {"no earlier transfer: the employee record", {}, "Ccosto", "1100", Seniority()},
      {"another kind: the employee record of the area",
       {{kEmployee, "Ccosto", "1000", "2026-03-01", "2026-04-01", "1200", "2026030110", "01"}},
       "Area",
       "CONTA",
       Seniority()},
      {"the later Del wins, whatever the order stored",
       {{kEmployee, "Ccosto", "1200", "2026-06-01", "2026-07-01", "2100", "2026060120", "02"},
        {kEmployee, "Ccosto", "1000", "2026-03-01", "2026-04-01", "1200", "2026030110", "01"}},
       "Ccosto",
       "2100",
       DateFromParts(7, 1, 2026)},
      {"a tie on Del: the one recorded last",
       {{kEmployee, "Ccosto", "1000", "2026-06-01", "2026-06-15", "1200", "2026060110", "01"},
        {kEmployee, "Ccosto", "1000", "2026-06-01", "2026-06-20", "3100", "2026060120", "01"}},
       "Ccosto",
       "3100",
       DateFromParts(6, 20, 2026)},
      {"the latest has a blank consecutive: the employee record",
       {{kEmployee, "Ccosto", "1000", "2026-03-01", "2026-04-01", "1200", "2026030110", "01"},
        {kEmployee, "Ccosto", "1200", "2026-06-01", "2026-07-01", "2100", "", "01"}},
       "Ccosto",
       "1100",
       Seniority()},
      {"an unset Del comes before every date",
       {{kEmployee, "Ccosto", "1000", "2026-01-01", "2026-05-01", "2100", "2026010110", "01"},
        {kEmployee, "Ccosto", "1000", "", "2026-02-01", "1200", "2026020110", "01"}},
       "Ccosto",
       "2100",
       DateFromParts(5, 1, 2026)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one database, so the rows of the case before must go first. A leftover with
    // a later Del would win the search.
    Sql("DELETE FROM DTRV WHERE CODIGOENTIDAD = '1001'");
    for (const StoredTransfer& t : c.earlier) Store(t);
    StartInsert(c.kind);
    EXPECT_EQ(screen_->ValueOf("?DTRV:DATOINDICEA"), c.before);
    EXPECT_EQ(screen_->ValueOf("?DTRV:FCAMBIO"), Shown(c.from));
    // The form's own row keeps its "Al" date and motive.
    EXPECT_EQ(screen_->ValueOf("?DTRV:FVIGENCIA"), Shown(Today()));
    EXPECT_EQ(Clip(screen_->ValueOf("?DTRV:COD_MOTIVO")), "");
    // Cancelling closes the form without saving, so the proposal does not itself become an earlier
    // transfer.
    ASSERT_EQ(screen_->Press("?Cancel"), "");
    EXPECT_EQ(response_, response::kCancelled);
  }
}

TEST_F(FrmDtrvTest, ARefusedSearchIsToldAndTheClerkGoesOnOrEndsTheForm) {
  Store({kEmployee, "Ccosto", "1000", "2026-03-01", "2026-04-01", "1200", "2026030110", "01"});
  // With the column renamed the search fails in the database while the employee record stays
  // readable. The stored transfer would have proposed 1200, so the 1100 seen below can only come
  // from the employee.
  Sql("ALTER TABLE DTRV RENAME COLUMN FCAMBIO TO FCAMBIO_OTRA");
  // Going on: the employee record gives the proposal.
  screen_->ExpectMessage(" DTRV ", kButtonNo);
  StartInsert("Ccosto");
  EXPECT_EQ(screen_->ValueOf("?DTRV:DATOINDICEA"), "1100");
  EXPECT_EQ(screen_->ValueOf("?DTRV:FCAMBIO"), Shown(Seniority()));
  ASSERT_EQ(screen_->Press("?Cancel"), "");
  // Ending: the form closes, cancelled.
  screen_->ExpectMessage(" DTRV ", kButtonYes);
  StartInsert("Ccosto");
  EXPECT_EQ(screen_->FindWindow(kFrmDtrvInsertTitle), nullptr);
  EXPECT_EQ(response_, response::kCancelled);
}

TEST_F(FrmDtrvTest, SavedInsertsChainAndEachSaveIsStamped) {
  // The first insert proposes 1200 from 1 April, the end of this row. Saved with that Del, it is
  // later than 1 March and becomes the latest, so the second insert must propose its new value,
  // 2100.
  Store({kEmployee, "Ccosto", "1000", "2026-03-01", "2026-04-01", "1200", "2026030110", "01"});
  const int before = Count();
  std::vector<std::string> consecutives;
  const std::vector<std::pair<std::string, std::string>> chain = {{"2100", "1200"}, {"3100", "2100"}};
  for (const auto& [after, proposed] : chain) {
    SCOPED_TRACE(after);
    StartInsert("Ccosto");
    EXPECT_EQ(screen_->ValueOf("?DTRV:DATOINDICEA"), proposed);
    ASSERT_EQ(screen_->Type("?DTRV:DATOINDICE", after), "");
    // The second recalls the motive of the first with the history key.
    if (consecutives.empty()) {
      ASSERT_EQ(screen_->Type("?DTRV:COD_MOTIVO", "02"), "");
    } else {
      // Ctrl+H works only after a save, since it brings back what the last saved form held in this
      // entry. The first pass therefore has to type the motive.
      ASSERT_EQ(screen_->PressKey(key::kCtrl + 'H', "?DTRV:COD_MOTIVO"), "");
      EXPECT_EQ(screen_->ValueOf("?DTRV:COD_MOTIVO"), "02");
    }
    EXPECT_EQ(Clip(screen_->ValueOf("?TMT:MOTIVO")), "Promoción");
    ASSERT_EQ(screen_->Press("?OK"), "");
    EXPECT_EQ(response_, response::kCompleted);
    auto row = Read(Newest());
    ASSERT_NE(row, nullptr);
    // Joined into one text, a mismatch shows the whole row at once. The previous value must be the
    // one proposed, and the user is the one signed in, not something typed in the form.
    EXPECT_EQ(row->ENTIDAD.value() + "/" + row->CODIGOENTIDAD.value() + "/" + row->INDICE.value() + "/" +
                  row->DATOINDICEA.value() + "/" + row->DATOINDICE.value() + "/" + row->COD_MOTIVO.value() +
                  "/" + row->USUARIO.value(),
              "EMP/1001/Ccosto/" + proposed + "/" + after + "/02/DEMO");
    EXPECT_EQ(row->FVIGENCIA.value(), Today());
    EXPECT_EQ(row->FUSUARIO.value(), Today());
    consecutives.push_back(row->CNSDTRV.value());
  }
  EXPECT_EQ(Count(), before + 2);
  // The part after the date depends on the moment of saving, so only the first eight characters
  // and the length can be compared.
  const std::string today = TransferConsecutive(Today(), 1).substr(0, 8);
  for (const std::string& c : consecutives) {
    EXPECT_EQ(c.substr(0, 8), today);
    EXPECT_GE(c.size(), 9u);
    EXPECT_LE(c.size(), 15u);
  }
}

TEST_F(FrmDtrvTest, ATransferWithoutItsNewValueIsNotSaved) {
  const int rows = Count();
  StartInsert("Ccosto");
  // The answer to a message box is set up before the step that opens it, because the box is
  // answered while Press is still running.
  screen_->ExpectMessage("Debe ingresar un valor en este campo", kButtonOk);
  ASSERT_EQ(screen_->Press("?OK"), "");
  EXPECT_NE(screen_->FindWindow(kFrmDtrvInsertTitle), nullptr);
  EXPECT_EQ(Focused(), "?DTRV:DATOINDICE");
  EXPECT_EQ(Count(), rows);
  ASSERT_EQ(screen_->Press("?Cancel"), "");
}

TEST_F(FrmDtrvTest, AChangeShowsTheStoredTransferKeepsItsPreviousValueAndStampsAgain) {
  // The consecutive VIEJO cannot come from a save, so finding today's date in its place at the end
  // shows that the change stamped the row again.
  const int id = Store({kEmployee, "Ccosto", "1000", "2026-01-01", "2026-02-01", "1100", "VIEJO", "02"});
  const int rows = Count();
  OpenForm(request::kChange, id);
  ASSERT_NE(screen_->FindWindow(kFrmDtrvChangeTitle), nullptr);
  // The name is shown surname first. Reading both parts from the table keeps the test free of the
  // demo's actual names.
  const auto name = Column("SELECT APELLIDO FROM EMP WHERE EMPLEADO = '1001'").at(0) + " " +
                    Column("SELECT NOMBRE FROM EMP WHERE EMPLEADO = '1001'").at(0);
  EXPECT_EQ(Clip(screen_->ValueOf("?LOC:NOMBRE")), name);
  EXPECT_EQ(Clip(screen_->ValueOf("?LOC:DESINDICE")), "Contabilidad");
  EXPECT_EQ(Clip(screen_->ValueOf("?LOC:DESINDICEANT")), "Dirección general");
  EXPECT_EQ(Clip(screen_->ValueOf("?TMT:MOTIVO")), "Promoción");
  // The kind accepted again searches nothing.
  ASSERT_EQ(screen_->Accept("?DTRV:INDICE"), "");
  // A search would have found this very row and proposed its end, 1100 from 1 February. The stored
  // 1000 and 1 January show that none was made.
  EXPECT_EQ(screen_->ValueOf("?DTRV:DATOINDICEA"), "1000");
  EXPECT_EQ(screen_->ValueOf("?DTRV:FCAMBIO"), "01.01.2026");
  ASSERT_EQ(screen_->Type("?DTRV:DATOINDICE", "1110"), "");
  ASSERT_EQ(screen_->Press("?OK"), "");
  EXPECT_EQ(response_, response::kCompleted);
  EXPECT_EQ(Count(), rows);
  auto row = Read(id);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->DATOINDICE.value() + "/" + row->DATOINDICEA.value() + "/" + row->USUARIO.value(),
            "1110/1000/DEMO");
  EXPECT_EQ(row->FCAMBIO.value(), DateFromParts(1, 1, 2026));
  EXPECT_EQ(row->CNSDTRV.value().substr(0, 8), TransferConsecutive(Today(), 1).substr(0, 8));
}

TEST_F(FrmDtrvTest, ADeleteRemovesTheRowAndAViewChangesNothing) {
  // Two kinds for the same employee, so that a delete reaching beyond its own row would show in
  // the one that must stay.
  const int kept = Store({kEmployee, "Ccosto", "1000", "2026-01-01", "2026-02-01", "1100", "A1", "02"});
  const int gone = Store({kEmployee, "Area", "CONTA", "2026-01-01", "2026-02-01", "TESOR", "A2", "02"});

  OpenForm(request::kView, kept);
  ASSERT_NE(screen_->FindWindow(kFrmDtrvViewTitle), nullptr);
  // The entry and the list buttons must refuse on a view. OK still works but ends the form as
  // cancelled, so that the caller does not take it for a change.
  EXPECT_NE(screen_->Type("?DTRV:DATOINDICE", "1200"), "");
  for (const char* button :
       {"?CallLookup", "?CallLookup:2", "?Button10", "?Button9", "?Button7", "?CallLookup:3"})
    EXPECT_NE(screen_->Press(button), "") << button;
  ASSERT_EQ(screen_->Press("?OK"), "");
  EXPECT_EQ(response_, response::kCancelled);
  // The refused buttons must not have opened a list behind the form either.
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(Read(kept)->DATOINDICE.value(), "1100");

  OpenForm(request::kDelete, gone);
  EXPECT_NE(screen_->Type("?DTRV:DATOINDICE", "X"), "");
  ASSERT_EQ(screen_->Press("?OK"), "");
  EXPECT_EQ(response_, response::kCompleted);
  // Read gives a null pointer once the row is gone.
  EXPECT_EQ(Read(gone), nullptr);
  EXPECT_NE(Read(kept), nullptr);
}

TEST_F(FrmDtrvTest, EveryCodeIsReadInItsTableAndAMissingOneOpensItsList) {
  OpenForm(request::kInsert);
  // An unknown employee: the list, primed at the code; cancelled, the entry
  // keeps the focus; chosen, the code and the name.
  ASSERT_EQ(screen_->Type("?DTRV:CODIGOENTIDAD", "9999"), "");
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].list + " " + calls_[0].primed, "JU2:SLCEMP 9999");
  EXPECT_EQ(calls_[0].request, request::kSelect);
  EXPECT_EQ(Focused(), "?DTRV:CODIGOENTIDAD");
  // The choice is laid ready before the entry is accepted again: the code 9999 is still in it, so
  // accepting opens the list once more and 1003 replaces it.
  Choose("JU2:SLCEMP", {{"EMPLEADO", "1003"}});
  ASSERT_EQ(screen_->Accept("?DTRV:CODIGOENTIDAD"), "");
  EXPECT_EQ(screen_->ValueOf("?DTRV:CODIGOENTIDAD"), "1003");
  EXPECT_EQ(Clip(screen_->ValueOf("?LOC:NOMBRE")),
            Column("SELECT APELLIDO FROM EMP WHERE EMPLEADO = '1003'").at(0) + " " +
                Column("SELECT NOMBRE FROM EMP WHERE EMPLEADO = '1003'").at(0));

  // The new-value list is offered for a kind the company relates; the
  // previous-value list always.
  struct KindCase {
    const char* kind;
    bool new_value_list;
  };
  // Ccosto comes last on purpose: it stays in the form as the kind for the value checks that
  // follow.
  for (const KindCase& k : {KindCase{"Nivel", false}, KindCase{"Ccosto", true}}) {
    ASSERT_EQ(screen_->Type("?DTRV:INDICE", k.kind), "");
    EXPECT_EQ(Hidden("?Button6"), !k.new_value_list) << k.kind;
    EXPECT_FALSE(Hidden("?Button10")) << k.kind;
  }
  EXPECT_EQ(module_->GLO.INDICE.value(), "Ccosto");

  // A value of a per-company kind that does not exist: the company's list;
  // cancelled, the entry keeps the focus; then a valid value stands.
  calls_.clear();
  ASSERT_EQ(screen_->Type("?DTRV:DATOINDICE", "9999"), "");
  // The list of a per-company kind is primed with three parts, company, kind and code, so 9999
  // gives 01/Ccosto/9999. The kind in the globals is checked with it.
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].list + " " + calls_[0].primed + " " + calls_[0].indice,
            "YOVAN:BRWDTX 01/Ccosto/9999 Ccosto");
  EXPECT_EQ(Focused(), "?DTRV:DATOINDICE");
  ASSERT_EQ(screen_->Type("?DTRV:DATOINDICE", "1200"), "");
  // Still the one call from before: the valid code opened no list.
  EXPECT_EQ(calls_.size(), 1u);
  EXPECT_EQ(Clip(screen_->ValueOf("?LOC:DESINDICE")), "Gestión humana");
  // Chosen in the list: the entry and its description.
  Choose("YOVAN:BRWDTX", {{"COMPANIA", "01"}, {"INDICE", "Ccosto"}, {"CODIGO", "1110"}});
  ASSERT_EQ(screen_->Press("?Button10"), "");
  EXPECT_EQ(screen_->ValueOf("?DTRV:DATOINDICEA"), "1110");
  EXPECT_EQ(Clip(screen_->ValueOf("?LOC:DESINDICEANT")), "Tesorería");

  // A kind held once: its values in DTS.
  ASSERT_EQ(screen_->Type("?DTRV:INDICE", "Division"), "");
  calls_.clear();
  ASSERT_EQ(screen_->Type("?DTRV:DATOINDICE", "XX"), "");
  ASSERT_EQ(calls_.size(), 1u);
  // The key has no company part here, unlike the 01/Ccosto/9999 above.
  EXPECT_EQ(calls_[0].list + " " + calls_[0].primed, "YOVAN:BRWDTS Division/XX");
  ASSERT_EQ(screen_->Type("?DTRV:DATOINDICE", "COM"), "");
  EXPECT_EQ(Clip(screen_->ValueOf("?LOC:DESINDICE")), "Comercial");

  // Unknown kind and motive open their lists.
  calls_.clear();
  ASSERT_EQ(screen_->Type("?DTRV:INDICE", "Nada"), "");
  ASSERT_EQ(screen_->Type("?DTRV:COD_MOTIVO", "77"), "");
  // Both refusals are recorded in the order typed, and the first one does not stop the second
  // entry from being checked.
  EXPECT_EQ(ListsCalled(), (std::vector<std::string>{"YOVAN:SLCDTR", "JU2:BRWTMT"}));
  ASSERT_EQ(screen_->Press("?Cancel"), "");
}

}  // namespace
}  // namespace koru

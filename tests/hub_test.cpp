// The novelty hub on a desktop, over the demo company: the clerk's road to a
// payroll context and the actions it offers, the validation messages, the
// automatic batch, the batch check before a generation, and a refused user.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/module_fixture.h"
#include "frame/vepa_mno220.h"
#include "model/cpr.h"
#include "platform/data/file_manager.h"
#include "platform/runtime/strings.h"
#include "platform/siblings/suite_selection_lists.h"

namespace koru {
namespace {

// The buttons the tests expect to see only while the context is valid. "?Button10" is not among
// them, since it shows even before a context is chosen. Shown answers in the order asked, so
// comparing its result with this whole list checks that all seven are visible.
const std::vector<std::string> kActions = {"?Button4", "?Button5",  "?Button6", "?Button8",
                                           "?Button9", "?Button13", "?Button14"};
// SetUp puts a recorder in place of each of these names. A test can find a name in opened_ only if
// it is listed here.
const std::vector<std::string> kOpened = {"Vepa:BrwNVN",    "Vepa:Nom2202",      "Vepa:WinNVNGen",
                                          "Vepa:BrwNVNcor", "Koru:GenAnticipos", "Koru:WinClaHon",
                                          "Koru:BrwNVNHON", "Koru:WinClaDTRV"};

// A field of a table and the value the clerk picks in its list.
using Choice = std::vector<std::pair<std::string, std::string>>;

class HubTest : public testing::ModuleFixture {
 protected:
  void SetUp() override {
    module_->GLO.COMPANIA = "01";
    // The procedures the actions open belong to other parts of the module:
    // stand-ins note the call and the period row the hub left for them.
    for (const std::string& name : kOpened) {
      // The name is copied into the lambda because the recorder runs long after this loop has
      // ended. The recorder opens no window, so control returns straight to the hub.
      module_->procedures().Register(name, [this, name](ThreadContext& t, const ProcedureArgs&) {
        opened_.push_back(name);
        // The period row is read at the moment of the call, so period_seen_ tells what the hub had
        // in the buffer then. Year 2026, month 12 and period 02 give "2026/12/02"; with no CPR
        // buffer it is empty.
        Record* cpr = module_->siblings().buffers().Find(t, "CPR");
        period_seen_ = cpr ? Clip(cpr->FindField("ANO")->Text()) + "/" + Clip(cpr->FindField("MES")->Text()) +
                                 "/" + Clip(cpr->FindField("PERIODO")->Text())
                           : "";
      });
    }
    // The selection lists, where they are not registered yet: they leave
    // the chosen row in the buffer the hub lent.
    for (const auto& [list, table] :
         std::vector<std::pair<std::string, std::string>>{{"NOM:SLCNOM", "NOM"},
                                                          {"NOM:SLCCPR", "CPR"},
                                                          {"NOM:SLCENVN", "ENV"},
                                                          {"NEB1X:SLCCNVAB", "CNV"}}) {
      if (module_->procedures().Find(list)) continue;
      stand_in_lists_ = true;
      // The table name is copied, as the vector of pairs is a temporary that is gone after the
      // loop.
      module_->procedures().Register(list, [this, table](ThreadContext& t, const ProcedureArgs&) {
        Record* buffer = module_->siblings().buffers().Find(t, table);
        // Cancelled is the answer set beforehand, so a missing buffer, an empty choice and a row
        // that cannot be fetched all report it. Only a successful fetch changes it to completed.
        t.GlobalResponse = response::kCancelled;
        if (!buffer || choice_.empty()) return;
        for (const auto& [field, value] : choice_) buffer->FindField(field)->SetText(value);
        // The choice fills only the key fields. The fetch by primary key then works on that same
        // buffer, and its result decides whether the pick counts.
        FileManager file(*t.connection(), *buffer, t.errors());
        if (file.Open() == kLevelBenign && file.TryFetch(buffer->primary_key()) == kLevelBenign)
          t.GlobalResponse = response::kCompleted;
      });
    }
  }

  // A failed ASSERT here leaves only this helper, not the test that called it.
  void OpenHub() {
    Open("Vepa:Mno220");
    ASSERT_NE(screen_->FindWindow("Grabación de Novedades de Nómina "), nullptr);
  }

  // Takes `action`, which opens a list, and picks in it the row of `choice`.
  void ThroughList(const std::string& list, const Choice& choice, const std::function<void()>& action) {
    choice_ = choice;
    action();
    choice_.clear();
    if (stand_in_lists_ && screen_->FindWindow("Grabación de Novedades de Nómina ") == screen_->TopWindow())
      return;
    // The description tells which column of the list shows which field, so cells can be compared
    // with the choice.
    const SelectionListSpec* description = nullptr;
    for (const SelectionListSpec& s : SuiteSelectionLists())
      if (s.procedure == list) description = &s;
    ASSERT_NE(description, nullptr);
    // The list pages by key; the clerk pages down until the row shows.
    std::string shown;
    // The limit of ten pages makes a row that never shows end in the failure below instead of an
    // endless loop.
    for (int page = 0; page < 10; ++page) {
      auto rows = screen_->RowsOf("?Browse:1");
      for (size_t r = 0; r < rows.size(); ++r) {
        // A row matches until a shown column contradicts the choice. For table NOM, the field
        // TIPO_NOM is compared with the column "NOM:TIPO_NOM", ignoring case. A chosen field that
        // has no column in the list is not checked.
        bool match = true;
        for (const auto& [field, value] : choice)
          for (size_t c = 0; c < description->columns.size(); ++c)
            if (Upper(description->columns[c].field) ==
                    Upper(std::string(description->table) + ":" + field) &&
                Clip(rows[r][c]) != value)
              match = false;
        if (!match) continue;
        // Rows are counted from 0 here and from 1 by Pick, so index 2 is picked as row 3.
        ASSERT_EQ(screen_->Pick("?Browse:1", r + 1), "");
        ASSERT_EQ(screen_->Press("?Select:2"), "");
        return;
      }
      if (!rows.empty()) shown = rows.back()[0];
      ASSERT_EQ(screen_->SendFieldEvent("?Browse:1", event::kPageDown), "");
    }
    FAIL() << "no row of " << list << " shows the choice; the last row seen: " << shown;
  }

  // The clerk's road: payroll, year (the period from its list), batch.
  void ChooseContext(const std::string& tipo, const std::string& clase, const std::string& ano,
                     const std::string& mes, const std::string& prd, const std::string& envio) {
    // Typing the payroll type is what opens the list. The class is never typed: it reaches the
    // context with the row picked.
    ThroughList("NOM:SLCNOM", {{"TIPO_NOM", tipo}, {"CLASE_NOM", clase}},
                [&] { EXPECT_EQ(screen_->Type("?GLO:TIPO_NOM", tipo), ""); });
    ThroughList("NOM:SLCCPR",
                {{"TIPO_NOM", tipo}, {"CLASE_NOM", clase}, {"ANO", ano}, {"MES", mes}, {"PERIODO", prd}},
                [&] { EXPECT_EQ(screen_->Type("?GLO:ANO", ano), ""); });
    EXPECT_EQ(screen_->Type("?GLO:MES", mes), "");
    EXPECT_EQ(screen_->Type("?GLO:PRD", prd), "");
    // The batch goes last, with the other keys already in place. If the batch raises a message, as
    // "AU" does, the caller must announce it with ExpectMessage before calling this method.
    EXPECT_EQ(screen_->Type("?GLO:ENVIO", envio), "");
  }

  // Keeps the order of the labels given. A label that has no control is dropped just like a hidden
  // one.
  std::vector<std::string> Shown(const std::vector<std::string>& labels) {
    std::vector<std::string> out;
    for (const std::string& l : labels) {
      Control* c = screen_->Find(l);
      if (c && !c->hidden()) out.push_back(l);
    }
    return out;
  }

  // Names in the order of the calls. It grows through a test unless the test clears it.
  std::vector<std::string> opened_;
  // Each recorder call overwrites it, so it holds the period of the last procedure opened.
  std::string period_seen_;
  Choice choice_;
  bool stand_in_lists_ = false;
};

TEST_F(HubTest, TheClerksRoadOffersTheActionsAndOpensThemWithThePeriodRow) {
  // These values are set before the hub opens, so the checks below can tell which of them opening
  // clears.
  module_->GLO.CONVENIO_H = "C02";
  module_->GLO.TIPO_NOM = "02";
  OpenHub();
  EXPECT_EQ(screen_->TopWindow()->title, "Grabación de Novedades de Nómina 1.0");
  // Opening clears the keys and the lower agreement bound, not the upper.
  EXPECT_EQ(module_->GLO.TIPO_NOM.value(), "");
  EXPECT_EQ(module_->GLO.CONVENIO_H.value(), "C02");
  EXPECT_TRUE(Shown(kActions).empty());
  EXPECT_EQ(Shown({"?Button10", "?Close"}).size(), 2u);
  // The agreement controls stay hidden here, while the test that sets IND_CONVENIO to "1" sees
  // them.
  EXPECT_TRUE(Shown({"?GLO:CONVENIO:PROMPT", "?GLO:CONVENIO", "?CallLookup:4", "?GLO:CONVENIO_H"}).empty());

  ChooseContext("01", "01", "2026", "12", "02", "01");
  EXPECT_EQ(module_->GLO.CLASE_NOM.value(), "01");
  EXPECT_EQ(module_->GLO.MES.value(), "12");
  EXPECT_EQ(module_->GLO.PRD.value(), "02");
  EXPECT_EQ(Shown(kActions), kActions);  // the demo clerk has advances and fees on
  EXPECT_EQ(screen_->ValueOf("?ENV:DESCRIPCION"), "Novedades de nómina");
  EXPECT_TRUE(screen_->Messages().empty());

  EXPECT_EQ(screen_->Press("?Button4"), "");
  EXPECT_EQ(screen_->Press("?Button10"), "");
  EXPECT_EQ(opened_, (std::vector<std::string>{"Vepa:BrwNVN", "Koru:WinClaDTRV"}));
  // This is what the second opening, from "?Button10", found in the buffer.
  EXPECT_EQ(period_seen_, "2026/12/02");
  EXPECT_EQ(screen_->Press("?Close"), "");
  // The hub was opened directly, so closing it leaves no window. Opened from the menu tree, it
  // returns to the tree instead.
  EXPECT_TRUE(screen_->WindowTitles().empty());
}

TEST_F(HubTest, FromTheMenuTreeTheHubOpensAndValidatesTheContext) {
  Open("Korum:TreeApp");
  ASSERT_NE(screen_->FindWindow("Modulo de Novedad de nómina"), nullptr);
  EXPECT_EQ(screen_->PickAndSelect("?LIST1", 3), "");  // "Grabación de Novedades"
  ASSERT_NE(screen_->FindWindow("Grabación de Novedades de Nómina "), nullptr);
  EXPECT_EQ(screen_->TopWindow()->title, "Grabación de Novedades de Nómina 1.0");
  ChooseContext("01", "01", "2026", "12", "02", "01");
  EXPECT_EQ(Shown(kActions), kActions);
  EXPECT_TRUE(screen_->Messages().empty());
  EXPECT_EQ(screen_->Press("?Close"), "");
  EXPECT_EQ(screen_->TopWindow()->title, "Modulo de Novedad de nómina");
}

// Each case renames a key behind the hub's back, presses a button that was offered under the old
// data, and then restores the key.
TEST_F(HubTest, AKeyMissingFromItsTableIsRefusedWithItsMessage) {
  struct Case {
    const char* name;
    std::vector<std::string> breaks;
    std::vector<std::string> messages;
    // The control that holds the focus after the messages. When all four keys fail, it is the
    // batch field, the one belonging to the last message.
    const char* focus;
  };
  const std::vector<Case> cases = {
      {"period",
       {"UPDATE CPR SET PERIODO = '09' WHERE TIPO_NOM = '01' AND CLASE_NOM = '01' AND ANO = '2026' AND "
        "MES = '12' AND PERIODO = '02'"},
       {"Periodo no encontrado"},
       "?GLO:TIPO_NOM"},
      {"type",
       {"UPDATE TNM SET TIPO_NOM = 'X1' WHERE TIPO_NOM = '01'"},
       {"Tipo de nomina definido"},
       "?GLO:TIPO_NOM"},
      {"class",
       {"UPDATE CNM SET CLASE_NOM = 'X1' WHERE CLASE_NOM = '01'"},
       {"Clase de nomina definido"},
       "?GLO:TIPO_NOM"},
      {"batch", {"UPDATE ENV SET ENVIO = 'X1' WHERE ENVIO = '01'"}, {"ENVIO no definido"}, "?GLO:ENVIO"},
      {"all four",
       {"UPDATE CPR SET PERIODO = '09' WHERE TIPO_NOM = '01' AND CLASE_NOM = '01' AND ANO = '2026' AND "
        "MES = '12' AND PERIODO = '02'",
        "UPDATE TNM SET TIPO_NOM = 'X1' WHERE TIPO_NOM = '01'",
        "UPDATE CNM SET CLASE_NOM = 'X1' WHERE CLASE_NOM = '01'",
        "UPDATE ENV SET ENVIO = 'X1' WHERE ENVIO = '01'"},
       {"Periodo no encontrado", "Tipo de nomina definido", "Clase de nomina definido", "ENVIO no definido"},
       "?GLO:ENVIO"},
  };
  OpenHub();
  ChooseContext("01", "01", "2026", "12", "02", "01");
  ASSERT_EQ(Shown(kActions), kActions);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows deleted elsewhere: "Individual" validates again and opens nothing.
    auto conn = db_.Connect();
    // The changes go through a connection of their own and are committed before the button is
    // pressed, since other connections cannot see uncommitted rows.
    ASSERT_TRUE(conn->Execute("BEGIN"));
    for (const std::string& s : c.breaks) ASSERT_TRUE(conn->Execute(s)) << conn->error().message;
    ASSERT_TRUE(conn->Execute("COMMIT"));
    // The message log keeps growing across the cases, so only what follows this count belongs to
    // the current one. The third case starts at 2, after one message from each of the first two.
    size_t before = screen_->Messages().size();
    // Messages are announced before the press, in the order they should appear, each with the
    // button that answers it.
    for (const std::string& m : c.messages) screen_->ExpectMessage(m, kButtonOk);
    EXPECT_EQ(screen_->Press("?Button4"), "");
    auto messages = screen_->Messages();
    ASSERT_EQ(messages.size() - before, c.messages.size());
    for (size_t i = 0; i < c.messages.size(); ++i) {
      EXPECT_EQ(messages[before + i].text, c.messages[i]);
      EXPECT_EQ(messages[before + i].caption, "Revise");
      EXPECT_EQ(messages[before + i].icon, MessageIcon::kQuestion);
    }
    EXPECT_EQ(screen_->TopWindow()->focus(), screen_->Find(c.focus)->id());
    EXPECT_TRUE(opened_.empty());
    // A refused validation also withdraws the buttons, including the one just pressed.
    EXPECT_TRUE(Shown(kActions).empty());
    // Mend the rows for the next case (the renamed codes go back).
    Sql("UPDATE CPR SET PERIODO = '02' WHERE PERIODO = '09'");
    Sql("UPDATE TNM SET TIPO_NOM = '01' WHERE TIPO_NOM = 'X1'");
    Sql("UPDATE CNM SET CLASE_NOM = '01' WHERE CLASE_NOM = 'X1'");
    Sql("UPDATE ENV SET ENVIO = '01' WHERE ENVIO = 'X1'");
    // Typing the batch again, even with the same value, makes the hub validate the mended rows and
    // offer the actions once more.
    EXPECT_EQ(screen_->Type("?GLO:ENVIO", "01"), "");
    ASSERT_EQ(Shown(kActions), kActions);
  }
}

TEST_F(HubTest, EveryActionValidatesAKeyTypedAfterTheLastRefreshBeforeItOpens) {
  struct Case {
    const char* button;
    const char* opens;
  };
  // "?Button10" takes part although it is not in kActions: it is always visible, yet its press
  // must be validated like the others.
  const Case cases[] = {{"?Button5", "Vepa:Nom2202"},
                        {"?Button9", "Koru:GenAnticipos"},
                        {"?Button13", "Koru:WinClaHon"},
                        {"?Button14", "Koru:BrwNVNHON"},
                        {"?Button10", "Koru:WinClaDTRV"}};
  OpenHub();
  // Before any context, the action that is always shown is refused with
  // what the validation finds missing.
  const std::vector<std::string> missing = {"Periodo no encontrado", "Tipo de nomina definido",
                                            "Clase de nomina definido", "ENVIO no definido"};
  for (const std::string& m : missing) screen_->ExpectMessage(m, kButtonOk);
  EXPECT_EQ(screen_->Press("?Button10"), "");
  EXPECT_EQ(screen_->Messages().size(), missing.size());
  EXPECT_TRUE(opened_.empty());
  // Batch 02 holds no novelty of the period, so the generations may open.
  ChooseContext("01", "01", "2026", "12", "02", "02");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Cleared on each turn so that the final comparison sees only what this button opened.
    opened_.clear();
    ASSERT_EQ(Shown(kActions), kActions);
    // A month typed over the validated one is taken into the context
    // without a refresh.
    EXPECT_EQ(screen_->Type("?GLO:MES", "13"), "");
    // The buttons are still offered although month 13 has no period row, so the refusal has to
    // come from the press itself.
    ASSERT_EQ(Shown(kActions), kActions);
    const size_t before = screen_->Messages().size();
    screen_->ExpectMessage("Periodo no encontrado", kButtonOk);
    EXPECT_EQ(screen_->Press(c.button), "");
    // Just one message is added, because the type, class and batch are still found in their
    // tables.
    ASSERT_EQ(screen_->Messages().size(), before + 1);
    EXPECT_EQ(screen_->Messages().back().caption, "Revise");
    EXPECT_TRUE(opened_.empty());
    EXPECT_TRUE(Shown(kActions).empty());
    EXPECT_EQ(screen_->TopWindow()->focus(), screen_->Find("?GLO:TIPO_NOM")->id());
    // The month put back, the action opens.
    EXPECT_EQ(screen_->Type("?GLO:MES", "12"), "");
    // The month alone brings no refresh, so the batch is typed again to bring back the buttons
    // that the refusal hid.
    EXPECT_EQ(screen_->Type("?GLO:ENVIO", "02"), "");
    EXPECT_EQ(screen_->Press(c.button), "");
    EXPECT_EQ(opened_, std::vector<std::string>{c.opens});
  }
}

TEST_F(HubTest, AgreementsAreAskedForAndValidatedOnlyWhenThePayrollUsesThem) {
  module_->GLO.IND_CONVENIO = "1";
  // The upper bound has to be emptied by hand, because opening the hub clears only the lower one.
  module_->GLO.CONVENIO_H = "";
  OpenHub();
  ChooseContext("01", "01", "2026", "12", "02", "01");
  // Both bounds are needed before anything is offered.
  EXPECT_TRUE(Shown(kActions).empty());
  EXPECT_EQ(Shown({"?GLO:CONVENIO", "?GLO:CONVENIO_H", "?CallLookup:4", "?CallLookup:5"}).size(), 4u);
  EXPECT_EQ(screen_->Type("?GLO:CONVENIO", "C02"), "");
  EXPECT_EQ(module_->GLO.CONVENIO_H.value(), "C02");  // raised to the lower bound
  EXPECT_EQ(Shown(kActions), kActions);
  // Without its upper bound the context is incomplete: "Traslados", always
  // shown, is refused with the agreement's message.
  EXPECT_EQ(screen_->Type("?GLO:CONVENIO_H", ""), "");
  EXPECT_TRUE(Shown(kActions).empty());
  screen_->ExpectMessage("CONVENIO no definido", kButtonOk);
  EXPECT_EQ(screen_->Press("?Button10"), "");
  // The focus tells the two refusals apart: an empty upper bound sends it there, while the code
  // missing from CNV further down sends it to the lower bound.
  EXPECT_EQ(screen_->TopWindow()->focus(), screen_->Find("?GLO:CONVENIO_H")->id());
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(screen_->Type("?GLO:CONVENIO_H", "C02"), "");
  EXPECT_EQ(Shown(kActions), kActions);
  Sql("UPDATE CNV SET CONVENIO = 'X2' WHERE CONVENIO = 'C02'");
  screen_->ExpectMessage("CONVENIO no definido", kButtonOk);
  // The rename did not refresh the screen, so the button is still offered. Both bounds hold C02,
  // yet a single message is expected.
  EXPECT_EQ(screen_->Press("?Button6"), "");
  EXPECT_EQ(screen_->TopWindow()->focus(), screen_->Find("?GLO:CONVENIO")->id());
  EXPECT_TRUE(opened_.empty());
}

TEST_F(HubTest, AnAutomaticBatchWarnsAndOffersOnlyTheCorrection) {
  OpenHub();
  // Announced before the context is chosen, because typing batch "AU" raises it at once.
  screen_->ExpectMessage("Envio es Automatico ", kButtonOk);
  ChooseContext("01", "01", "2026", "12", "02", "AU");
  auto messages = screen_->Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "Envio es Automatico ");
  EXPECT_EQ(messages[0].caption, "Atencion ");
  EXPECT_EQ(messages[0].icon, MessageIcon::kInformation);
  EXPECT_EQ(Shown(kActions), (std::vector<std::string>{"?Button8"}));
  // The press validates again and repeats the warning, but unlike a refusal it still opens the
  // correction.
  screen_->ExpectMessage("Envio es Automatico ", kButtonOk);
  EXPECT_EQ(screen_->Press("?Button8"), "");
  EXPECT_EQ(opened_, (std::vector<std::string>{"Vepa:BrwNVNcor"}));
}

TEST_F(HubTest, AGenerationIntoABatchThatHoldsNoveltiesOfThePeriodOpensNothing) {
  OpenHub();
  ChooseContext("01", "01", "2026", "12", "02", "01");
  for (const char* button : {"?Button5", "?Button9"}) {
    // The text carries the code of the batch typed, here 01.
    screen_->ExpectMessage("Envio 01 ya generado - Revise", kButtonOk);
    EXPECT_EQ(screen_->Press(button), "");
    EXPECT_EQ(screen_->Messages().back().caption, "Hay que extraerlo");
    EXPECT_EQ(screen_->Messages().back().icon, MessageIcon::kQuestion);
  }
  EXPECT_TRUE(opened_.empty());
  // Batch 02 holds no novelty of the period.
  EXPECT_EQ(screen_->Type("?GLO:ENVIO", "02"), "");
  EXPECT_EQ(screen_->Press("?Button5"), "");
  EXPECT_EQ(screen_->Press("?Button9"), "");
  EXPECT_EQ(opened_, (std::vector<std::string>{"Vepa:Nom2202", "Koru:GenAnticipos"}));
}

TEST_F(HubTest, ABatchCheckThatFailsStopsTheGeneration) {
  OpenHub();
  ChooseContext("01", "01", "2026", "12", "02", "02");
  // Renaming the column makes the batch check's own SELECT fail, while the tables behind the key
  // validation stay intact.
  Sql("ALTER TABLE NVN RENAME COLUMN ENVIO TO ENVIO_OTRO");
  EXPECT_EQ(screen_->Press("?Button5"), "");
  // No message was announced, so this one stays open after the press and waits for the answer
  // given below.
  auto stop = screen_->PendingMessage();
  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(stop->icon, MessageIcon::kStop);
  // A find result of 0 means that the text begins with this prefix.
  EXPECT_EQ(stop->text.rfind(" ERROR File System Error ", 0), 0u) << stop->text;
  // The statement must name all six keys of the context, with the batch as the last condition.
  EXPECT_NE(
      stop->text.find("SELECT * FROM NVN  WHERE NVN.TIPO_NOM = '01' AND NVN.CLASE_NOM = '01' AND NVN.ANO = "
                      "'2026' AND NVN.MES = '12' AND NVN.PERIODO = '02' AND NVN.ENVIO = '02'"),
      std::string::npos);
  EXPECT_EQ(screen_->Answer(kButtonNo), "");  // go on working
  EXPECT_TRUE(opened_.empty());
  EXPECT_NE(screen_->FindWindow("Grabación de Novedades de Nómina "), nullptr);
  Sql("ALTER TABLE NVN RENAME COLUMN ENVIO_OTRO TO ENVIO");
}

TEST_F(HubTest, ARefusedUserSeesNothing) {
  // The user changes before the hub opens, because the refusal comes during opening.
  SignIn("VISITA", "VISI");
  screen_->ExpectMessage("no tiene derechos para", kButtonOk);
  Open("Vepa:Mno220");
  EXPECT_TRUE(screen_->WindowTitles().empty());
  EXPECT_EQ(screen_->Messages().size(), 1u);
  // The name of the refused procedure remains in PROCESO, written with a small "v", and the
  // comparison is exact.
  EXPECT_EQ(Clip(module_->ZEB.PROCESO.value()), "vepa:Mno220");
}

}  // namespace
}  // namespace koru

// The access-rights pattern on a small window: refusal, view-only
// substitution, per-control security for the life of the window, and the
// two hot keys.
#include "frame/secured_window.h"

#include <gtest/gtest.h>

#include "fixtures/module_fixture.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

// Drives a small secured window through the fixture's screen and checks what access rights and
// control codes do to it. Opening "Test:Window" constructs a Sample, whose Init checks the rights,
// builds the controls, opens and applies their security. Its lookup button runs "Test:Lookup",
// which records the request it received. Both write into one Seen owned by the fixture, so results
// outlast the window. Tests store rights and codes in the database before opening, since the
// window is built anew each time.
struct Seen {
  int opened = 0;
  int lookup_request = -1;
  uint8_t lookup_answer = 0;
};

class Sample : public SecuredWindow {
 public:
  // The three buttons named here are the securable controls, and the security dialog lists exactly
  // these. The lookup and close buttons added in Init are left out of the list.
  Sample(Module& m, ThreadContext& t, Seen& seen, Kind kind = Kind::kWindow)
      : SecuredWindow(m, t, "Ventana de prueba", "vepa:Mno220", {"?Button4", "?Button5", "?Button6"}, kind),
        seen_(seen) {}
  int Init() override {
    // The rights come first: any level other than benign returns before a control is added or the
    // window opens, so a refusal leaves the opened count at 0.
    int level = CheckRights();
    if (level != kLevelBenign) return level;
    Window& w = window();
    w.Add(ControlKind::kButton, "?Button4").text = "Individual";
    w.Add(ControlKind::kButton, "?Button5").text = "Global segun Criterios";
    w.Add(ControlKind::kButton, "?Button6").text = "General";
    w.Add(ControlKind::kButton, "?Lookup").text = "...";
    CancelControl = w.Add(ControlKind::kButton, "?Close").id();
    // The number 1 ties this procedure to the Run(1, ...) call in TakeAccepted.
    AddUpdateProcedure(1, "Test:Lookup");
    w.Open();
    ApplyControlSecurity();
    // The window's own logic shows and enables everything afterwards.
    for (const char* label : {"?Button4", "?Button5", "?Button6"}) {
      // A control hidden by its code must stay hidden despite this call, and a disabled one must
      // stay disabled despite the next. The code cases below depend on this loop running after the
      // security is applied.
      w[label].SetHidden(false);
      w[label].SetDisabled(false);
    }
    ++seen_.opened;
    return kLevelBenign;
  }
  int TakeAccepted() override {
    // The lookup asks for selection, but the request that arrives can differ: with all rights
    // flags at 0 the called procedure sees the view request instead.
    if (field() == Feq("?Lookup")) seen_.lookup_answer = Run(1, request::kSelect);
    return SecuredWindow::TakeAccepted();
  }

 private:
  Seen& seen_;
};

class SecuredWindowTest : public testing::ModuleFixture {
 protected:
  void SetUp() override {
    module_->procedures().Register("Test:Window", [this](ThreadContext& t, const ProcedureArgs&) {
      Sample w(*module_, t, seen_);
      t.GlobalResponse = w.Run();
    });
    module_->procedures().Register("Test:Lookup", [this](ThreadContext& t, const ProcedureArgs&) {
      seen_.lookup_request = t.GlobalRequest;
      t.GlobalResponse = response::kCompleted;
    });
  }
  // The user's earlier row is deleted first, so a second call in the same test replaces the rights
  // instead of adding a conflicting row.
  void Rights(const std::string& user, int add, int change, int erase) {
    auto conn = db_.Connect();
    conn->Execute("DELETE FROM ZDE WHERE SUJETO = '" + user + "'");
    conn->Execute(
        "INSERT INTO ZDE (APLICACION, SUJETO, PROCESO, A_ADI, A_MOD, A_BOR, A_VERONLY) VALUES ('NOMINA', '" +
        user + "', 'vepa:Mno220', " + std::to_string(add) + ", " + std::to_string(change) + ", " +
        std::to_string(erase) + ", 0)");
  }
  // Replaces the security rows of the procedures, with security switched on, but only adds to the
  // control codes. A caller that sets the same control twice must clear ZSC itself.
  void Code(const std::string& control, const std::string& code) {
    auto conn = db_.Connect();
    conn->Execute("DELETE FROM ZSP");
    conn->Execute("INSERT INTO ZSP (APLICACION, PROCESO, SEGURIDAD) VALUES ('NOMINA', 'vepa:Mno220', '1')");
    conn->Execute(
        "INSERT INTO ZSC (APLICACION, PROCESO, CONTROL, GRUPO, CODIGO) VALUES ('NOMINA', 'vepa:Mno220', '" +
        control + "', 'NOMI', '" + code + "')");
  }
  Seen seen_;
};

TEST_F(SecuredWindowTest, ARefusedUserNeverSeesTheWindowButIsToldWhy) {
  SignIn("VISITA", "VISI");
  // The expected message is registered before opening because it appears while the window is still
  // being refused.
  screen_->ExpectMessage("no tiene derechos para", kButtonOk);
  Open("Test:Window");
  EXPECT_EQ(seen_.opened, 0);
  EXPECT_TRUE(screen_->WindowTitles().empty());
  ASSERT_EQ(screen_->Messages().size(), 1u);
  EXPECT_EQ(screen_->Messages()[0].text, "El usuario no tiene derechos para vepa:Mno220");
  EXPECT_EQ(Clip(module_->ZEB.PROCESO.value()), "vepa:Mno220");

  // Rights that cannot be read are not passed off as a refusal.
  SignIn("DEMO", "NOMI");
  auto conn = db_.Connect();
  // Renaming the table makes the rights query fail, which must give a different message from the
  // refusal above. The name is put back at the end.
  ASSERT_TRUE(conn->Execute("ALTER TABLE ZDE RENAME TO ZDE_OTRA"));
  screen_->ExpectMessage("No se pudieron leer los derechos para vepa:Mno220", kButtonOk);
  Open("Test:Window");
  EXPECT_EQ(seen_.opened, 0);
  ASSERT_TRUE(conn->Execute("ALTER TABLE ZDE_OTRA RENAME TO ZDE"));
}

TEST_F(SecuredWindowTest, NoRightsFlagsOpenLookupsForViewing) {
  Rights("DEMO", 0, 0, 0);
  Open("Test:Window");
  ASSERT_EQ(seen_.opened, 1);
  screen_->Press("?Lookup");
  EXPECT_EQ(seen_.lookup_request, request::kView);
  // The rights change while the first window is still open; the test closes it and opens another
  // before expecting the lookup to receive the select request.
  Rights("DEMO", 1, 0, 0);
  screen_->Press("?Close");
  Open("Test:Window");
  screen_->Press("?Lookup");
  EXPECT_EQ(seen_.lookup_request, request::kSelect);
  EXPECT_EQ(seen_.lookup_answer, response::kCompleted);
  screen_->Press("?Close");
}

TEST_F(SecuredWindowTest, SecurityCodesHoldForTheLifeOfTheWindow) {
  struct Case {
    const char* code;
    bool hidden, disabled;
  };
  // A code acts only when it starts with 1. A second character D, in either case, disables the
  // control, and the other second characters tried, a blank or X, hide it. So "1d" gives disabled
  // but visible, "1X" gives hidden, and "2D" changes nothing.
  for (const Case& c : {Case{"1D", false, true}, Case{"1d", false, true}, Case{"1 ", true, false},
                        Case{"1X", true, false}, Case{"2D", false, false}, Case{"  ", false, false}}) {
    SCOPED_TRACE(c.code);
    auto conn = db_.Connect();
    conn->Execute("DELETE FROM ZSC");
    Code("?Button5", c.code);
    Open("Test:Window");
    Control* b = screen_->Find("?Button5");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->hidden(), c.hidden);
    EXPECT_EQ(b->disabled(), c.disabled);
    EXPECT_FALSE(screen_->Find("?Button4")->hidden());
    screen_->Press("?Close");
  }
}

TEST_F(SecuredWindowTest, HotKeysHandTheKeyOnAndAskBeforeTheDialog) {
  Open("Test:Window");
  EXPECT_EQ(screen_->PressKey(key::kAltF11), "");
  ASSERT_EQ(module_->TraerTf.calls().size(), 1u);
  // The key is the procedure name with its colon turned into an underscore, while the procedure
  // argument keeps the colon.
  EXPECT_EQ(module_->TraerTf.calls()[0].key, "vepa_Mno220");
  EXPECT_EQ(module_->TraerTf.calls()[0].module, "KORU");
  EXPECT_EQ(module_->TraerTf.calls()[0].procedure, "vepa:Mno220");

  EXPECT_EQ(screen_->PressKey(key::kAltF12), "");
  auto asked = screen_->PendingMessage();
  ASSERT_TRUE(asked.has_value());
  EXPECT_EQ(asked->text, "Define Seguridad en KORU| para el Procedimiento :| ? vepa:Mno220");
  EXPECT_EQ(asked->caption, "KORU VERSION 1.0");
  EXPECT_EQ(asked->default_button, kButtonCancel);
  screen_->Answer(kButtonCancel);
  // Cancelling leaves just the sample window open, so the dialog has not been created.
  EXPECT_EQ(screen_->WindowTitles().size(), 1u);

  screen_->PressKey(key::kAltF12);
  screen_->Answer(kButtonYes);
  ASSERT_NE(screen_->FindWindow("Definición de Seguridad por Control"), nullptr);
  EXPECT_EQ(screen_->RowsOf("?List").size(), 3u);  // every securable control
}

TEST_F(SecuredWindowTest, CodesSavedInTheSecurityDialogApplyAtTheNextOpening) {
  struct Case {
    const char* name;
    const char* mark;  // the procedure's security row before the dialog; nullptr: none
  };
  // Whichever of the three states the procedure's row starts in, saving codes must end with
  // exactly one row holding 1.
  for (const Case& c : {Case{"no security row", nullptr}, Case{"security switched off", "0"},
                        Case{"security already on", "1"}}) {
    SCOPED_TRACE(c.name);
    Sql("DELETE FROM ZSP");
    Sql("DELETE FROM ZSC");
    if (c.mark)
      Sql(std::string("INSERT INTO ZSP (APLICACION, PROCESO, SEGURIDAD) VALUES ('NOMINA', 'vepa:Mno220', '") +
          c.mark + "')");
    Open("Test:Window");
    // No control codes exist yet, so both buttons are free even in the case where security is
    // already on.
    EXPECT_FALSE(screen_->Find("?Button5")->disabled());
    EXPECT_FALSE(screen_->Find("?Button6")->hidden());
    const size_t messages = screen_->Messages().size();
    EXPECT_EQ(screen_->PressKey(key::kAltF12), "");
    EXPECT_EQ(screen_->Answer(kButtonYes), "");
    ASSERT_NE(screen_->FindWindow("Definición de Seguridad por Control"), nullptr);
    // Rows are picked counting from 1, so 2 and 3 are the second and third securable buttons: "1D"
    // will disable ?Button5 and "1" will hide ?Button6.
    for (const auto& [row, code] : std::vector<std::pair<size_t, std::string>>{{2, "1D"}, {3, "1"}}) {
      EXPECT_EQ(screen_->Pick("?List", row), "");
      EXPECT_EQ(screen_->Type("?LOC:CODIGO", code), "");
      EXPECT_EQ(screen_->Press("?Guardar"), "");
    }
    // The count was taken before the hot key, so the question answered with Yes is the one extra
    // message and the two saves must add none.
    EXPECT_EQ(screen_->Messages().size(), messages + 1) << "only the confirmation";
    // RowsOf counts from 0, so index 1 is the row picked as 2 above.
    EXPECT_EQ(Clip(screen_->RowsOf("?List")[1][1]), "1D");
    // The first close ends the dialog and the second the sample window beneath it.
    EXPECT_EQ(screen_->Press("?Close"), "");
    EXPECT_EQ(screen_->Press("?Close"), "");
    // The window opened again locks what the dialog saved.
    Open("Test:Window");
    EXPECT_TRUE(screen_->Find("?Button5")->disabled());
    EXPECT_TRUE(screen_->Find("?Button6")->hidden());
    EXPECT_FALSE(screen_->Find("?Button4")->disabled());
    EXPECT_EQ(screen_->Press("?Close"), "");
    auto conn = db_.Connect();
    auto stmt =
        conn->Prepare("SELECT SEGURIDAD FROM ZSP WHERE APLICACION = 'NOMINA' AND PROCESO = 'vepa:Mno220'");
    ASSERT_TRUE(stmt);
    ASSERT_EQ(stmt->Next(), Statement::Step::kRow);
    EXPECT_EQ(Clip(ValueToText(stmt->Column(0))), "1");
    // A second row would mean that saving inserted a duplicate next to the existing row instead of
    // updating it.
    EXPECT_EQ(stmt->Next(), Statement::Step::kDone);
  }
}

}  // namespace
}  // namespace koru

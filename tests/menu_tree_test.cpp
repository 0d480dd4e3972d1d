// The menu tree: its rows and the help-row filter, the search, expand and
// collapse, activation on a new thread, hiding and showing again with the
// notices to the host's main thread, per-control security and the hot key.
#include <gtest/gtest.h>

#include "fixtures/module_fixture.h"
#include "frame/korum_treeapp.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

struct Started {
  std::string name;
  ProcedureArgs args;
  int thread = 0;
};

// A copy of three columns of a tree row, taken by Rows under the session lock so that tests can
// compare it after the lock is gone.
struct Row {
  std::string text, key;
  long level = 0;
};

// Stands in for the host's main thread: a window that keeps the notices it
// receives.
class HostWindow : public WindowManager {
 public:
  // Keeps only a reference to the vector, so the vector must outlive the window. The fixture owns
  // it for that reason.
  HostWindow(ThreadContext& t, std::vector<std::pair<int, int>>& notices)
      : WindowManager(t, "Anfitrion"), notices_(notices) {}
  int Init() override {
    int level = WindowManager::Init();
    window().Open();
    return level;
  }
  // Records the notice before the base class handles the event. The field is the notice code and
  // the keycode its number, for example {kTreeHiddenNotice, thread}. Other window events pass
  // through unrecorded.
  int TakeWindowEvent() override {
    if (event_id() == event::kNotify) notices_.emplace_back(field(), keycode());
    return WindowManager::TakeWindowEvent();
  }

 private:
  std::vector<std::pair<int, int>>& notices_;
};

class MenuTreeTest : public testing::ModuleFixture {
 protected:
  void SetUp() override {
    ProcedureTable& table = module_->procedures();
    table.Register("Test:Host", [this](ThreadContext& t, const ProcedureArgs&) {
      HostWindow w(t, notices_);
      w.Run();
    });
    // Another helper builds the hub; until it is registered a stand-in keeps
    // what the tree started. The other functions belong to other modules.
    hub_is_stand_in_ = table.Find("Vepa:Mno220") == nullptr;
    if (hub_is_stand_in_) StandIn("Vepa:Mno220");
    for (const char* name : {"RASKI:EXTRAENV", "Vepa:Mno2203", "Vepa:Mno2204", "QUM:BRWTHY", "LOMPA:BRWBAT"})
      StandIn(name);
    // The host opens before any tree, so it holds kHostThread, and the tree's opening notice
    // already has a window to arrive at.
    ASSERT_EQ(Open("Test:Host"), kHostThread);
  }

  // The lambda copies the name because it runs long after this call has returned. It ends at once
  // and opens no window, so a started function leaves only its record.
  void StandIn(const std::string& name) {
    module_->procedures().Register(name, [this, name](ThreadContext& t, const ProcedureArgs& args) {
      started_.push_back({name, args, t.number()});
    });
  }

  int OpenTree() {
    int thread = Open(std::string(kTreeAppKey));
    return thread;
  }

  // Reads the whole tree queue in row order, whether or not a row is folded away under a collapsed
  // parent. Without the list, as when the tree was refused, the result is empty.
  std::vector<Row> Rows() {
    std::vector<Row> out;
    Control* list = screen_->Find("?LIST1");
    if (!list) return out;
    QPRC layout;
    // Finds a column by the address of its field in a local QPRC, relying on queue rows holding
    // their values in the order of fields(). A field that is not listed falls back to column 0.
    auto index = [&](const Field& f) {
      for (size_t i = 0; i < layout.fields().size(); ++i)
        if (layout.fields()[i] == &f) return i;
      return size_t{0};
    };
    // RowValues gives references into the live queue, so the lock covers the whole copy. Queue
    // rows count from 1, while the returned vector counts from 0.
    auto lock = module_->session().Lock();
    for (size_t r = 1; r <= list->RowCount(); ++r) {
      const auto& v = list->queue->RowValues(r);
      out.push_back({Clip(ValueToText(v[index(layout.TEXTO)])),
                     Clip(ValueToText(v[index(layout.PROCEDIMIENTO)])),
                     std::stol(ValueToText(v[index(layout.LEVEL)]))});
    }
    return out;
  }

  // The result counts from 1, like the row numbers given to Pick.
  size_t SelectedRow() {
    Control* list = screen_->Find("?LIST1");
    auto lock = module_->session().Lock();
    return list->selected_row;
  }

  // Needs an open tree, since the window is used without a null check. A hidden tree is still
  // found by its title, which is how hidden and closed differ here.
  bool TreeHidden() {
    Window* w = screen_->FindWindow(kTreeAppTitle);
    auto lock = module_->session().Lock();
    return w->hidden;
  }

  // Switches per-control security on for the tree's process. The test calls it before the tree
  // opens.
  void SecurityOn() {
    db_.Connect()->Execute(
        "INSERT INTO ZSP (APLICACION, PROCESO, SEGURIDAD) VALUES ('NOMINA', 'Korum:TreeApp', '1')");
  }

  std::vector<std::pair<int, int>> notices_;
  std::vector<Started> started_;
  bool hub_is_stand_in_ = true;
};

TEST_F(MenuTreeTest, BuildsEveryRowCollapsedUnderTheRoot) {
  int tree = OpenTree();
  ASSERT_NE(screen_->FindWindow(kTreeAppTitle), nullptr);
  std::vector<Row> rows = Rows();
  // 17 module rows, then four help rows from row 18 on. The security test below relies on the same
  // split.
  ASSERT_EQ(rows.size(), 21u);
  // The level carries two things: its absolute value is the depth and its sign the state. So -2 is
  // a collapsed node at depth 2, and 3 is a row without children.
  struct Case {
    size_t row;
    const char* text;
    const char* key;
    long level;
  };
  // Nodes with children show collapsed (negative level).
  for (const Case& c :
       {Case{1, "Modulo de Novedades de Nómina", "NOVEDADNOMINA", -1},
        Case{2, "Transacciones", "?TRANSACCIONESNOVEDADES", -2},
        Case{3, "Grabación de Novedades", "VEPA:MNO220", 3},
        Case{6, "Manejo Remoto de Novedades", "?TRANSACCIONESMANEJOREMOTODENOVEDADES", -3},
        Case{8, "Importacion Remota", "RASKI:IMPNVN", 4},
        Case{13, "Distribucion de Horas", "LEPI:WINDISHORAS", 3},
        Case{17, "Traslados de Empleados", "KORU:BRWDTRV", 3}, Case{18, "Ayuda", "AYUDASDELSISTEMA", -2},
        Case{21, "Generar Ayuda sobre...", "QUM:GENAYUDA", 3}}) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(rows[c.row - 1].text, c.text);
    EXPECT_EQ(rows[c.row - 1].key, c.key);
    EXPECT_EQ(rows[c.row - 1].level, c.level);
  }
  {
    Control* list = screen_->Find("?LIST1");
    auto lock = module_->session().Lock();
    QPRC row;
    const auto& v17 = list->queue->RowValues(17);
    const auto& v18 = list->queue->RowValues(18);
    // Covers the columns that Row leaves out. A field that is not listed gives an empty string,
    // which fails the comparisons below instead of reading another column.
    auto at = [&](const std::vector<Value>& v, const Field& f) {
      for (size_t i = 0; i < row.fields().size(); ++i)
        if (row.fields()[i] == &f) return Clip(ValueToText(v[i]));
      return std::string();
    };
    // The order is the row's number padded to three digits, so it also sorts correctly as text.
    EXPECT_EQ(at(v17, row.ORDEN), "017");
    EXPECT_EQ(at(v17, row.MODULO), "Novedadnomina");
    EXPECT_EQ(at(v17, row.PROCESO), "WOKA");
    EXPECT_EQ(at(v18, row.MODULO), "Ayuda");
    EXPECT_EQ(at(v18, row.PROCESO), "MO");
    // Colours are compared as decimal text: 0x2FAAFB is "3123963".
    EXPECT_EQ(at(v18, row.SELECTEDBG), std::to_string(0x2FAAFB));
    EXPECT_EQ(at(v18, row.SELECTEDFG), std::to_string(0xFFFFFF));
    EXPECT_EQ(at(v18, row.NORMALBG), "-1");
  }
  EXPECT_EQ(SelectedRow(), 1u);
  EXPECT_EQ(notices_, (std::vector<std::pair<int, int>>{{kTreeOpenedNotice, 0}}));
  EXPECT_NE(tree, kHostThread);

  // ?BUTTON7 expands the tree, so the collapsed nodes 1, 2, 6 and 18 turn positive as well.
  screen_->Press("?BUTTON7");
  for (const Row& r : Rows()) EXPECT_GT(r.level, 0) << r.text;
  // Row 12 is picked first so that the return of the selection to row 1 on collapsing can be seen.
  screen_->Pick("?LIST1", 12);
  screen_->Press("?BUTTON8");
  EXPECT_EQ(Rows()[1].level, -2);
  // A row without children has nothing to fold, so its level stays positive while its parent goes
  // back to -2.
  EXPECT_EQ(Rows()[2].level, 3);
  EXPECT_EQ(SelectedRow(), 1u);
}

TEST_F(MenuTreeTest, OpenedAfterAWindowSelectsItsRowExpanded) {
  // Set before opening, because the tree replaces it with its own name. It matches the key
  // "VEPA:MNO220" of row 3 although the case differs.
  module_->ZEB.PROCESO = "vepa:Mno220";
  OpenTree();
  EXPECT_EQ(SelectedRow(), 3u);
  for (const Row& r : Rows()) EXPECT_GT(r.level, 0) << r.text;
  EXPECT_EQ(Clip(module_->ZEB.PROCESO.value()), "Korum:TreeApp");
}

TEST_F(MenuTreeTest, SearchStartsAfterTheSelectedRow) {
  OpenTree();
  // Row 1 contains "Novedades" too, but the search begins after the selection, passes
  // "Transacciones" and stops at row 3. The entry field then takes the text of the row found.
  screen_->Type("?LOC:FIND", "nov");
  EXPECT_EQ(SelectedRow(), 3u);
  EXPECT_EQ(Clip(screen_->ValueOf("?LOC:FIND")), "Grabación de Novedades");
  // The same text typed again goes on from row 3, so repeating a search walks through the matches.
  screen_->Type("?LOC:FIND", "nov");
  EXPECT_EQ(SelectedRow(), 5u);

  // Exact search compares whole texts without regard to case.
  screen_->Press("?LOC:EXACT");
  screen_->Type("?LOC:FIND", "registro");
  EXPECT_EQ(SelectedRow(), 14u);
  screen_->Type("?LOC:FIND", "REGISTRO");
  EXPECT_EQ(SelectedRow(), 19u);
  screen_->Press("?LOC:EXACT");

  // The selected row itself is never looked at; "No" leaves everything.
  screen_->Pick("?LIST1", 17);
  // Row 17 is "Traslados de Empleados", the very row selected. As no later row matches, the search
  // reaches the end and asks.
  screen_->Type("?LOC:FIND", "Traslados");
  auto asked = screen_->PendingMessage();
  ASSERT_TRUE(asked.has_value());
  EXPECT_EQ(asked->text, "'Traslados' not found.\r\n\r\nContinue search from beginning?");
  EXPECT_EQ(asked->caption, "Search results");
  EXPECT_EQ(asked->icon, MessageIcon::kExclamation);
  EXPECT_EQ(asked->buttons, unsigned{kButtonYes | kButtonNo});
  screen_->Answer(kButtonNo);
  EXPECT_EQ(SelectedRow(), 17u);
  // "Yes" searches again from the row after the first.
  screen_->Type("?LOC:FIND", "Traslados");
  screen_->Answer(kButtonYes);
  // The second pass comes round to row 17 and finds it, so no further question follows. The two
  // messages counted below are the one answered "No" and the one answered "Yes".
  EXPECT_EQ(SelectedRow(), 17u);
  EXPECT_FALSE(screen_->PendingMessage().has_value());
  EXPECT_EQ(screen_->Messages().size(), 2u);
}

TEST_F(MenuTreeTest, ActivationStartsTheFunctionOnANewThread) {
  int tree = OpenTree();
  EXPECT_EQ(screen_->PickAndSelect("?LIST1", 3), "");
  EXPECT_EQ(Clip(module_->GLO.MODULO.value()), "WOKA");
  if (hub_is_stand_in_) {
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0].name, "Vepa:Mno220");
    EXPECT_EQ(started_[0].args, ProcedureArgs{""});
    EXPECT_NE(started_[0].thread, tree);
    // Emptied so that the counts below start from zero in both branches. With the real hub nothing
    // was recorded.
    started_.clear();
  } else {
    // The hub itself opened its window on a thread of its own.
    Window* top = screen_->TopWindow();
    ASSERT_NE(top, nullptr);
    EXPECT_NE(top->thread().number(), tree);
    EXPECT_EQ(Clip(module_->ZEB.PROCESO.value()), "vepa:Mno220");
    screen_->CloseTopWindow();
  }
  EXPECT_FALSE(TreeHidden());
  EXPECT_EQ(notices_.size(), 1u);  // only that the tree opened

  // The extraction starts with the payroll context emptied.
  module_->GLO.ANO = "2026";
  module_->GLO.ENVIO = "01";
  module_->GLO.TIPO_NOM = "01";
  screen_->PickAndSelect("?LIST1", 4);
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0].name, "RASKI:EXTRAENV");
  EXPECT_EQ(module_->GLO.ANO.value(), "");
  EXPECT_EQ(module_->GLO.ENVIO.value(), "");
  EXPECT_EQ(module_->GLO.TIPO_NOM.value(), "");

  // A group row starts nothing but still marks the module.
  module_->GLO.MODULO = "";
  screen_->PickAndSelect("?LIST1", 2);
  EXPECT_EQ(started_.size(), 1u);
  EXPECT_EQ(Clip(module_->GLO.MODULO.value()), "WOKA");

  // Help procedures receive the tree's own key.
  screen_->PickAndSelect("?LIST1", 19);
  ASSERT_EQ(started_.size(), 2u);
  EXPECT_EQ(started_[1].name, "QUM:BRWTHY");
  EXPECT_EQ(started_[1].args, ProcedureArgs{"Korum:TreeApp"});

  // From the flat list with "Exactamente" ticked the row is activated too.
  screen_->Press("?LOC:EXACT");
  screen_->PickAndSelect("?LIST2", 12);
  ASSERT_EQ(started_.size(), 3u);
  EXPECT_EQ(started_[2].name, "Vepa:Mno2204");
  // Activating row 12 of the flat list also moves the tree's selection to its row 12 and leaves
  // the tree expanded.
  EXPECT_EQ(SelectedRow(), 12u);
  for (const Row& r : Rows()) EXPECT_GT(r.level, 0) << r.text;
}

TEST_F(MenuTreeTest, OpensTheConversionOfLiquidatedMovement) {
  int tree = OpenTree();
  EXPECT_EQ(screen_->PickAndSelect("?LIST1", 5), "");
  Window* conversion = screen_->FindWindow("Convertir Movimiento Liquidado en Novedades");
  ASSERT_NE(conversion, nullptr);
  {
    auto lock = module_->session().Lock();
    EXPECT_NE(conversion->thread().number(), tree);
  }
  EXPECT_EQ(screen_->CloseTopWindow(), "");
}

TEST_F(MenuTreeTest, HidesAfterAModuleFunctionAndShowsAgain) {
  // With this setting on, the tree hides after starting a module function.
  module_->ZEB.OCULTAARBOL = "1";
  OpenTree();
  screen_->PickAndSelect("?LIST1", 19);  // help never hides the tree
  EXPECT_FALSE(TreeHidden());
  screen_->PickAndSelect("?LIST1", 2);  // a group starts nothing
  EXPECT_FALSE(TreeHidden());
  screen_->PickAndSelect("?LIST1", 10);
  // The help row and row 10 each started something and the group row did not, so row 10 is the
  // second record.
  ASSERT_EQ(started_.size(), 2u);
  EXPECT_EQ(started_[1].name, "Vepa:Mno2203");
  EXPECT_TRUE(TreeHidden());
  ASSERT_EQ(notices_.size(), 2u);
  // The notice carries the thread of the function just started, so the host can tell which one
  // took the tree's place.
  EXPECT_EQ(notices_[1], std::make_pair(kTreeHiddenNotice, started_[1].thread));

  screen_->PostWindowEvent(kShowTreeEvent);
  EXPECT_FALSE(TreeHidden());

  // "&Definidos Por Usuario" never hides it; the hide button does.
  screen_->Press("?BUTTON3");
  EXPECT_EQ(started_.back().name, "LOMPA:BRWBAT");
  EXPECT_FALSE(TreeHidden());
  screen_->Press("?BUTTON4");
  EXPECT_TRUE(TreeHidden());
  // The number is the same as at the first hide, although ?BUTTON3 started another function in
  // between.
  EXPECT_EQ(notices_.back(), std::make_pair(kTreeHiddenNotice, started_[1].thread));

  // Event 400h shows it only while the suite asks to re-dock.
  screen_->PostWindowEvent(event::kUser);
  // ACOPLAR has not been set yet, so the first event is ignored. After it is set to 1, the same
  // event shows the tree.
  EXPECT_TRUE(TreeHidden());
  module_->QVARIA.ACOPLAR = 1;
  screen_->PostWindowEvent(event::kUser);
  EXPECT_FALSE(TreeHidden());
  Window* w = screen_->FindWindow(kTreeAppTitle);
  auto lock = module_->session().Lock();
  EXPECT_EQ(w->numbered[tree_prop::kDocked], "1");
  EXPECT_EQ(w->numbered[tree_prop::kDockA], "19");
  EXPECT_EQ(w->numbered[tree_prop::kDockB], "16");
  EXPECT_EQ(w->numbered[tree_prop::kActivation], "10");
}

TEST_F(MenuTreeTest, ResizeKeepsTheTreeListInsideTheWindow) {
  module_->GLO.BOTON = "S";
  OpenTree();
  Window* w = screen_->FindWindow(kTreeAppTitle);
  {
    auto lock = module_->session().Lock();
    EXPECT_EQ(w->numbered[tree_prop::kDockA], "19");
    EXPECT_EQ(w->numbered[tree_prop::kDockB], "16");
    EXPECT_EQ(w->numbered[tree_prop::kActivation], "0");
    // The new size is written straight into the window. The block then gives the lock back, so the
    // tree's thread can take it to handle the event.
    w->width = 300;
    w->height = 200;
  }
  screen_->PostWindowEvent(event::kSized);
  Control* list = screen_->Find("?LIST1");
  auto lock = module_->session().Lock();
  // The list keeps fixed margins: 300 - 9 = 291 wide and 200 - 89 = 111 high.
  EXPECT_EQ(list->width, 291);
  EXPECT_EQ(list->height, 111);
}

TEST_F(MenuTreeTest, ARefusedUserSeesNothing) {
  SignIn("VISITA", "VISI");
  // Announced before opening, because the refusal comes up while the tree starts.
  screen_->ExpectMessage("no tiene derechos para", kButtonOk);
  OpenTree();
  EXPECT_EQ(screen_->FindWindow(kTreeAppTitle), nullptr);
  EXPECT_EQ(screen_->Messages().size(), 1u);
  EXPECT_TRUE(notices_.empty());
  // The process name is written even for a refused user, while the host gets no opening notice.
  EXPECT_EQ(Clip(module_->ZEB.PROCESO.value()), "Korum:TreeApp");
}

TEST_F(MenuTreeTest, PerControlSecurityLocksControlsAndFiltersHelpRows) {
  SecurityOn();
  auto conn = db_.Connect();
  // Control names match without regard to case. Code "1 " hides the control for the group and "1D"
  // leaves it visible but disabled.
  conn->Execute(
      "INSERT INTO ZSC (APLICACION, PROCESO, CONTROL, GRUPO, CODIGO) VALUES "
      "('NOMINA', 'Korum:TreeApp', '?loc:find', 'NOMI', '1 '), "
      "('NOMINA', 'Korum:TreeApp', '?Button4', 'NOMI', '1D')");
  OpenTree();
  EXPECT_TRUE(screen_->Find("?LOC:FIND")->hidden());
  EXPECT_NE(screen_->Type("?LOC:FIND", "nov"), "");
  EXPECT_TRUE(screen_->Find("?BUTTON4")->disabled());
  EXPECT_FALSE(screen_->Find("?BUTTON7")->disabled());
  // No rights on any help key: the module rows only.
  EXPECT_EQ(Rows().size(), 17u);
  // The tree is closed and opened again so that its rows are built with the new rights.
  screen_->CloseTopWindow();

  conn->Execute(
      "INSERT INTO ZDE (APLICACION, SUJETO, PROCESO, A_ADI, A_MOD, A_BOR, A_VERONLY) VALUES "
      "('NOMINA', 'NOMI', 'AYUDASDELSISTEMA', 0, 0, 0, 1), ('NOMINA', 'NOMI', 'QUM:TREEAYUDA', 0, 0, 0, 1)");
  OpenTree();
  std::vector<Row> rows = Rows();
  // 17 module rows plus the two help keys just granted. The view-only right alone is enough to
  // show them.
  ASSERT_EQ(rows.size(), 19u);
  EXPECT_EQ(rows[17].key, "AYUDASDELSISTEMA");
  EXPECT_EQ(rows[18].key, "QUM:TREEAYUDA");
}

TEST_F(MenuTreeTest, AltF11HandsTheKeyOn) {
  OpenTree();
  EXPECT_EQ(screen_->PressKey(key::kAltF11), "");
  ASSERT_EQ(module_->TraerTf.calls().size(), 1u);
  const TraerTfCall& call = module_->TraerTf.calls()[0];
  // The key is the procedure name with the colon replaced by an underscore, while the procedure
  // itself is passed on unchanged.
  EXPECT_EQ(call.key, "Korum_TreeApp");
  EXPECT_EQ(call.application, "NOMINA");
  EXPECT_EQ(call.module, "KORU");
  EXPECT_EQ(call.procedure, "Korum:TreeApp");
}

}  // namespace
}  // namespace koru

// The application frame: its menus with their messages and standard
// actions, no rights check, Alt+F11 only, and "&Salir" closing it.
#include <gtest/gtest.h>

#include "fixtures/module_fixture.h"
#include "frame/voxu_mnu.h"

namespace koru {
namespace {

// Opens the application frame on the scripted screen and checks it from outside, finding the
// window by its title and the controls by their labels. One test compares menu items with a table
// of expected values and then presses two of them. The other signs in as a different user, opens
// the frame and sends it function keys, reading the recorded calls to see what a key did.
class AppFrameTest : public testing::ModuleFixture {};

TEST_F(AppFrameTest, OffersTheStandardMenus) {
  Open("Voxu:Mnu");
  Window* frame = screen_->FindWindow(kFrameTitle);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->icon, "NOVEDAD.ICO");
  struct Case {
    const char* menu;
    const char* label;
    const char* text;
    const char* message;
    int action;
  };
  for (const Case& c :
       {Case{"?FILEMENU", "?PRINTSETUP", "&Configurar Impresora ...", "Setup Printer", 16},
        Case{"?FILEMENU", "?EXIT", "&Salir", "Exit this application", 15},
        Case{"?EDITMENU", "?CUT", "Cu&t", "Remove item to Windows Clipboard", 10},
        Case{"?EDITMENU", "?PASTE", "&Paste", "Paste contents of Windows Clipboard", 12},
        Case{"?VENTANA", "?CASCADE", "&Cascade", "Stack all open windows", 3},
        Case{"?AYUDA", "?HELPSEARCH", "&Search for Help On...", "Search for help on a subject", 7},
        Case{"?AYUDA", "?HELPONHELP", "&How to Use Help", "How to use Windows Help", 6}}) {
    SCOPED_TRACE(c.label);
    Control* item = screen_->Find(c.label);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->kind(), ControlKind::kItem);
    // A control's parent is held as an id, so the menu is looked up by label and compared by its
    // id.
    EXPECT_EQ(item->parent(), screen_->Find(c.menu)->id());
    EXPECT_EQ(item->text, c.text);
    EXPECT_EQ(item->tip, c.message);
    // The action number is kept as text, so 16 is compared as "16".
    EXPECT_EQ(item->numbered.at(kStandardActionProperty), std::to_string(c.action));
  }
  Control* windows = screen_->Find("?VENTANA");
  EXPECT_EQ(windows->text, "&Ventana");
  EXPECT_EQ(windows->tip, "Create and Arrange windows");
  EXPECT_EQ(windows->numbered.at(kStandardActionProperty), "1");
  // The separator between printer setup and exit.
  EXPECT_EQ(screen_->Find("?EXIT")->id(), screen_->Find("?PRINTSETUP")->id() + 2);

  // A toolkit action leaves the frame open; "&Salir" closes it.
  EXPECT_EQ(screen_->Press("?COPY"), "");
  EXPECT_NE(screen_->FindWindow(kFrameTitle), nullptr);
  EXPECT_EQ(screen_->Press("?EXIT"), "");
  EXPECT_EQ(screen_->FindWindow(kFrameTitle), nullptr);
}

TEST_F(AppFrameTest, OpensForAnyUserWithAltF11Only) {
  SignIn("VISITA", "VISI");
  // Set before the frame opens, so that a change made while opening it would show.
  module_->ZEB.PROCESO = "vepa:Mno220";
  Open("Voxu:Mnu");
  ASSERT_NE(screen_->FindWindow(kFrameTitle), nullptr);
  // Only the first 11 characters count, the length of the value set above.
  EXPECT_EQ(module_->ZEB.PROCESO.value().substr(0, 11), "vepa:Mno220");  // no rights check
  EXPECT_EQ(screen_->PressKey(key::kAltF11), "");
  // Stops here unless there is exactly one call, because the next line reads the first one.
  ASSERT_EQ(module_->TraerTf.calls().size(), 1u);
  const TraerTfCall& call = module_->TraerTf.calls()[0];
  EXPECT_EQ(call.key, "voxu_mnu");
  EXPECT_EQ(call.application, "NOMINA");
  EXPECT_EQ(call.module, "KORU");
  EXPECT_EQ(call.procedure, "voxu:mnu");
  EXPECT_NE(screen_->PressKey(key::kAltF12), "");  // not a key the frame takes
  EXPECT_TRUE(screen_->Messages().empty());
}

}  // namespace
}  // namespace koru

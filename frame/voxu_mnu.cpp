#include "frame/voxu_mnu.h"

#include <string>

#include "frame/secured_window.h"
#include "platform/classlib/toolbar_class.h"
#include "platform/classlib/window_resize_class.h"
#include "platform/runtime/strings.h"

namespace koru {

namespace {

constexpr std::string_view kFrameIcon = "NOVEDAD.ICO";

struct MenuEntry {
  std::string_view label;  // empty: a separator line
  std::string_view text;
  std::string_view message;
  int action;  // 0: none
};

struct Menu {
  std::string_view label;
  std::string_view text;
  std::string_view message;
  int action;
  std::initializer_list<MenuEntry> items;
};

// The menus and their items in order; each message shows in the status bar
// while the entry is highlighted.
const Menu kMenus[] = {
    {"?FILEMENU",
     "&Archivo",
     "",
     0,
     {{"?PRINTSETUP", "&Configurar Impresora ...", "Setup Printer", standard_action::kPrintSetup},
      {"", "", "", 0},
      {"?EXIT", "&Salir", "Exit this application", standard_action::kClose}}},
    {"?EDITMENU",
     "&Editar",
     "",
     0,
     {{"?CUT", "Cu&t", "Remove item to Windows Clipboard", standard_action::kCut},
      {"?COPY", "&Copy", "Copy item to Windows Clipboard", standard_action::kCopy},
      {"?PASTE", "&Paste", "Paste contents of Windows Clipboard", standard_action::kPaste}}},
    {"?VENTANA",
     "&Ventana",
     "Create and Arrange windows",
     standard_action::kWindowList,
     {{"?TILE", "T&ile", "Make all open windows visible", standard_action::kTile},
      {"?CASCADE", "&Cascade", "Stack all open windows", standard_action::kCascade},
      {"?ARRANGE", "&Arrange Icons", "Align all window icons", standard_action::kArrange}}},
    {"?AYUDA",
     "&Ayuda",
     "Windows Help",
     0,
     {{"?HELPINDEX", "&Contents", "View the contents of the help file", standard_action::kHelpContents},
      {"?HELPSEARCH", "&Search for Help On...", "Search for help on a subject", standard_action::kHelpSearch},
      {"?HELPONHELP", "&How to Use Help", "How to use Windows Help", standard_action::kHelpOnHelp}}},
};

// The frame applies only the Alt+F11 part of the access-rights pattern: it
// names itself to the error handler and hands its key to the suite's help,
// with no rights check, no per-control security and no Alt+F12.
class VoxuMnu : public SecuredWindow {
 public:
  VoxuMnu(Module& module, ThreadContext& thread)
      : SecuredWindow(module, thread, std::string(kFrameTitle), std::string(kFrameKey), {}) {
    SetHasLookups(false);
  }

  int Init() override {
    if (module().ErrorManagerRef) module().ErrorManagerRef->SetProcedureName(thread(), kFrameKey);
    int level = WindowManager::Init();
    if (level != kLevelBenign) return level;
    thread().GlobalRequest = 0;
    thread().GlobalResponse = 0;
    AddItem(module().TextTranslator);

    Window& w = window();
    w.icon = std::string(kFrameIcon);
    for (const Menu& menu : kMenus) {
      Control& m = w.Add(ControlKind::kMenu, std::string(menu.label));
      m.text = std::string(menu.text);
      m.tip = std::string(menu.message);
      if (menu.action != 0) m.numbered[kStandardActionProperty] = std::to_string(menu.action);
      for (const MenuEntry& item : menu.items) {
        Control& i = w.Add(ControlKind::kItem, std::string(item.label), m.id());
        i.text = std::string(item.text);
        i.tip = std::string(item.message);
        if (item.action != 0) i.numbered[kStandardActionProperty] = std::to_string(item.action);
        // A separator line can never be chosen.
        if (item.label.empty()) i.SetDisabled(true);
      }
    }
    toolbar_.Init(w);
    AddItem(toolbar_);
    w.Open();
    w.AddAlert(key::kAltF11);
    resizer_.Init(w, kResizeScale, false, false);
    resizer_.SetParentDefaults();
    AddItem(resizer_);
    return level;
  }

  // The toolkit's own actions (printer setup, clipboard, arranging the child
  // windows, help) belong to the screen; the frame itself carries out only
  // the closing.
  int TakeAccepted() override {
    if (const Control* c = window().Get(field())) {
      auto it = c->numbered.find(kStandardActionProperty);
      if (it != c->numbered.end() && it->second == std::to_string(standard_action::kClose))
        window().Post(event::kCloseWindow);
    }
    return SecuredWindow::TakeAccepted();
  }

  int Kill() override {
    int level = SecuredWindow::Kill();
    if (level != kLevelBenign) return level;
    if (module().ErrorManagerRef) module().ErrorManagerRef->SetProcedureName();
    return kLevelBenign;
  }

 private:
  ToolbarClass toolbar_;
  WindowResizeClass resizer_;
};

}  // namespace

void VoxuMnuProcedure(Module& module, ThreadContext& thread) {
  VoxuMnu frame(module, thread);
  thread.GlobalResponse = frame.Run();
}

}  // namespace koru

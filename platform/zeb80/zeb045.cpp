/*
 * Lets an administrator see and change the security code of each control of one procedure, for one
 * group at a time. Load fills the list from the caller's control queue and the stored codes,
 * selecting a row copies its code to the entry field, and "?Guardar" stores that field and then
 * updates the row. The list queue works through the buffer row_, so a row has to be fetched with
 * Get before row_ is read or put back.
 */
#include "platform/zeb80/zeb045.h"

#include "platform/classlib/window_manager.h"
#include "platform/runtime/strings.h"
#include "platform/zeb80/rights.h"

namespace koru {
namespace {

// What the administrator is told when a code could not be stored.
constexpr std::string_view kNotStoredText = "No se guardó el código de seguridad. ";
constexpr std::string_view kNotStoredCaption = "Revise";

// One row of the dialog's list: a control and the code stored for it.
struct SecurityRow : FieldGroup {
  SecurityRow() : FieldGroup("ZSR") {}
  StringField CONTROL{this, "CONTROL", 41};
  StringField CODIGO{this, "CODIGO", 2};
};

// What the entry fields edit: GRUPO picks whose codes are listed, and CODIGO is a working copy
// that reaches the list only after it has been stored.
struct DialogLocals : FieldGroup {
  DialogLocals() : FieldGroup("LOC") {}
  StringField GRUPO{this, "GRUPO", 4};
  StringField CODIGO{this, "CODIGO", 2};
};

class SecurityDialog : public WindowManager {
 public:
  SecurityDialog(ThreadContext& thread, std::string_view application, std::string_view procedure,
                 std::string_view group, Queue& controls)
      : WindowManager(thread, std::string(kZeb045Title) + " " + std::string(procedure)),
        application_(application),
        procedure_(procedure),
        controls_(controls) {
    locals_.GRUPO = group;
  }

  int Init() override {
    int level = WindowManager::Init();
    if (level != kLevelBenign) return level;
    Window& w = window();
    w.Add(ControlKind::kPrompt, "?LOC:GRUPO:PROMPT").text = "Grupo :";
    Control& group = w.Add(ControlKind::kEntry, "?LOC:GRUPO");
    group.use = &locals_.GRUPO;
    group.picture = "@s4";
    Control& list = w.Add(ControlKind::kList, "?List");
    list.queue = &rows_;
    list.columns = {ListColumn{"Control", "", 0, "@s40", 160}, ListColumn{"Código", "", 1, "@s2", 30}};
    w.Add(ControlKind::kPrompt, "?LOC:CODIGO:PROMPT").text = "Código :";
    Control& code = w.Add(ControlKind::kEntry, "?LOC:CODIGO");
    code.use = &locals_.CODIGO;
    code.picture = "@s2";
    code.tip = "1 ocultar, 1D deshabilitar, 2D deshabilitar al cambiar";
    w.Add(ControlKind::kButton, "?Guardar").text = "&Guardar";
    CancelControl = w.Add(ControlKind::kButton, "?Close").id();
    w["?Close"].text = "&Cerrar";
    Load();
    w.Open();
    return kLevelBenign;
  }

  int TakeAccepted() override {
    Window& w = window();
    // Codes are held per group, so another group means reading the whole list again.
    if (field() == Feq("?LOC:GRUPO")) Load();
    if (field() == Feq("?Guardar")) {
      Control& list = w["?List"];
      // Row 0 means nothing is selected. Get also brings the chosen row into row_, which the store
      // and Put below rely on; without it row_ could still hold another control, such as the last
      // one Load added.
      if (list.selected_row == 0 || !rows_.Get(list.selected_row)) {
        Message("Seleccione un control de la lista", "Revise", MessageIcon::kExclamation);
      } else if (Connection* conn = thread().connection()) {
        if (StoreSecurityCode(*conn, application_, procedure_, Clip(row_.CONTROL.value()),
                              Clip(locals_.GRUPO.value()), Clip(locals_.CODIGO.value()), thread().errors())) {
          row_.CODIGO = locals_.CODIGO.value();
          rows_.Put();
        } else {
          // The list keeps the code that is stored.
          Message(std::string(kNotStoredText) + thread().errors().file_message(),
                  std::string(kNotStoredCaption), MessageIcon::kExclamation);
        }
      }
      w.Display();
    }
    if (field() == Feq("?List")) {
      Control& list = w["?List"];
      if (list.selected_row && rows_.Get(list.selected_row)) {
        locals_.CODIGO = row_.CODIGO.value();
        w.Display();
      }
    }
    return WindowManager::TakeAccepted();
  }

  // Moving through the list shows the code of the row reached, replacing whatever was typed in the
  // entry field and not saved.
  int TakeNewSelection() override {
    Control& list = window()["?List"];
    if (field() == list.id() && list.selected_row && rows_.Get(list.selected_row)) {
      locals_.CODIGO = row_.CODIGO.value();
      window().Display();
    }
    return WindowManager::TakeNewSelection();
  }

 private:
  // Rebuilds the list with one LEERSCC call per control. Only the first value of each row in
  // controls_ is used, as the control's name; without a connection the names are still listed,
  // with blank codes.
  void Load() {
    rows_.Free();
    Connection* conn = thread().connection();
    for (size_t i = 1; i <= controls_.Records(); ++i) {
      const std::vector<Value>& values = controls_.RowValues(i);
      std::string name = Clip(values.empty() ? std::string() : ValueToText(values[0]));
      row_.CONTROL = name;
      row_.CODIGO = conn ? LEERSCC(*conn, application_, procedure_, name, Clip(locals_.GRUPO.value()),
                                   thread().errors())
                         : "";
      rows_.Add();
    }
    window().Display();
  }

  std::string application_, procedure_;
  // Held by reference, so the caller's queue must outlive the dialog; the two names above are
  // copies.
  Queue& controls_;
  SecurityRow row_;
  // Built on row_, which therefore has to be declared before it, as members are initialised in the
  // order of their declaration.
  Queue rows_{row_};
  DialogLocals locals_;
};

}  // namespace

// The last queue is taken and not used. The result of Run is not looked at, because each save is
// written when its button is pressed and closing the dialog undoes none of them.
void ZEB045(ThreadContext& thread, std::string_view application, std::string_view procedure,
            std::string_view group, Queue& controls, Queue&) {
  SecurityDialog dialog(thread, application, procedure, group, controls);
  dialog.Run();
}

}  // namespace koru

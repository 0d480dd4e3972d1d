/*
 * Lets the clerk choose where and how a report is printed, editing a copy of the ZEB globals. The
 * DeviceDialog constructor copies them in and fills gaps with defaults, Init ties each control to
 * a field of the copy, and TakeAccepted checks the copy and writes it back in one step. Until that
 * step, cancelling or a refused entry leaves the globals as they were. O_GETDEV then turns the
 * result into GlobalRequest and GlobalResponse for the caller.
 */
#include "platform/zeb80/o_getdev.h"

#include <string>

#include "platform/classlib/window_manager.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

// The dialog edits copies; the globals change only when it is accepted.
struct DeviceChoices : FieldGroup {
  DeviceChoices() : FieldGroup("ZEB") {}
  // CopyByName pairs these fields with those of ZEB in both directions, so a field renamed here
  // alone loses its partner.
  StringField DESTINO{this, "DESTINO", 9};
  StringField TMPFILE{this, "TMPFILE", 60};
  CStringField GENPRINT{this, "GENPRINT", 31};
  ShortField NCOPIAS{this, "NCOPIAS"};
  ByteField LANDSCAPE{this, "LANDSCAPE"};
  CStringField LOGO{this, "LOGO", 256};
  ByteField SLCFONT{this, "SLCFONT"};
  StringField TYPEFACE{this, "TYPEFACE", 20};
  LongField FONTSIZE{this, "FONTSIZE"};
  LongField FONTCOLOR{this, "FONTCOLOR"};
  LongField FONTSTYLE{this, "FONTSTYLE"};
};

// Destinations that write a file, and so need its name.
bool WritesFile(std::string_view destination) {
  // Expects the spelling of the destination list, since the comparison minds letter case;
  // TakeAccepted passes the text through Canonical first.
  return destination == kDestinationFile || destination == kDestinationDisk ||
         destination == kDestinationPages;
}

class DeviceDialog : public WindowManager {
 public:
  DeviceDialog(ThreadContext& thread, model::ZEB& zeb)
      : WindowManager(thread, std::string(kGetDevTitle)), zeb_(zeb) {
    choices_.CopyByName(zeb);
    std::string destination = Canonical(Clip(choices_.DESTINO.value()));
    // An empty destination becomes the preview, but an unknown one is kept as it came.
    choices_.DESTINO = destination.empty() ? kDestinationPreview : destination;
    // These defaults go into the copy, so a stored count of 0 copies shows as 1 yet stays 0 in the
    // globals if the clerk cancels.
    if (choices_.NCOPIAS.value() < 1) choices_.NCOPIAS = 1;
    if (choices_.FONTSIZE.value() <= 0) choices_.FONTSIZE = 8;
    if (choices_.FONTSTYLE.value() <= 0) choices_.FONTSTYLE = 400;
  }

  int Init() override {
    int level = WindowManager::Init();
    if (level != kLevelBenign) return level;
    Window& w = window();
    Prompt("?ZEB:DESTINO:PROMPT", "Destino :");
    Control& destination = w.Add(ControlKind::kDropList, "?ZEB:DESTINO");
    destination.use = &choices_.DESTINO;
    for (std::string_view d : kDestinations) destination.choices.emplace_back(d);
    Prompt("?ZEB:TMPFILE:PROMPT", "Archivo de Salida :");
    Entry("?ZEB:TMPFILE", choices_.TMPFILE, "@s60");
    Prompt("?ZEB:GENPRINT:PROMPT", "Impresora Genérica :");
    Entry("?ZEB:GENPRINT", choices_.GENPRINT, "@s30");
    Prompt("?ZEB:NCOPIAS:PROMPT", "Copias :");
    Entry("?ZEB:NCOPIAS", choices_.NCOPIAS, "@n3", ControlKind::kSpin);
    Check("?ZEB:LANDSCAPE", choices_.LANDSCAPE, "Horizontal");
    Prompt("?ZEB:LOGO:PROMPT", "Logo :");
    Entry("?ZEB:LOGO", choices_.LOGO, "@s255");
    Check("?ZEB:SLCFONT", choices_.SLCFONT, "Tipo de letra propio");
    Prompt("?ZEB:TYPEFACE:PROMPT", "Tipo de letra :");
    Entry("?ZEB:TYPEFACE", choices_.TYPEFACE, "@s20");
    Prompt("?ZEB:FONTSIZE:PROMPT", "Tamaño :");
    Entry("?ZEB:FONTSIZE", choices_.FONTSIZE, "@n3", ControlKind::kSpin);
    Prompt("?ZEB:FONTCOLOR:PROMPT", "Color :");
    Entry("?ZEB:FONTCOLOR", choices_.FONTCOLOR, "@n-10");
    Prompt("?ZEB:FONTSTYLE:PROMPT", "Estilo :");
    Entry("?ZEB:FONTSTYLE", choices_.FONTSTYLE, "@n-10");
    Control& ok = w.Add(ControlKind::kButton, "?OK");
    ok.text = "&Aceptar";
    Control& cancel = w.Add(ControlKind::kButton, "?Cancel");
    cancel.text = "&Cancelar";
    CancelControl = cancel.id();
    w.Open();
    w.Display();
    return kLevelBenign;
  }

  int TakeAccepted() override {
    // Controls other than "?OK", the cancel button among them, go to the base class.
    if (field() != Feq("?OK")) return WindowManager::TakeAccepted();
    Update();
    std::string destination = Canonical(Clip(choices_.DESTINO.value()));
    if (destination.empty()) destination = kDestinationPreview;
    choices_.DESTINO = destination;
    // The checks run before anything is written back. The first that fails ends the attempt, so
    // with both names missing the clerk is told about the file first and the typeface on the next
    // try.
    if (WritesFile(destination) && Clip(choices_.TMPFILE.value()).empty())
      return Refuse("?ZEB:TMPFILE", kGetDevNoFileText);
    if (choices_.SLCFONT.value() != 0 && Clip(choices_.TYPEFACE.value()).empty())
      return Refuse("?ZEB:TYPEFACE", kGetDevNoFontText);
    // A count below 1 is corrected silently instead of refused.
    if (choices_.NCOPIAS.value() < 1) choices_.NCOPIAS = 1;
    // The one place where the globals change; any new check belongs above it.
    zeb_.CopyByName(choices_);
    Response = response::kCompleted;
    window().Post(event::kCloseWindow);
    return kLevelBenign;
  }

 private:
  // The destination as the list names it, whatever its letter case; the
  // text as it came when it is none of them.
  static std::string Canonical(const std::string& text) {
    // Both sides are raised to upper case for the comparison, but the list's own spelling is
    // returned, which is what WritesFile and the drop list work with.
    for (std::string_view d : kDestinations)
      if (Upper(d) == Upper(text)) return std::string(d);
    return text;
  }

  void Prompt(std::string label, std::string_view text) {
    window().Add(ControlKind::kPrompt, std::move(label)).text = text;
  }
  void Entry(std::string label, Field& field, std::string picture, ControlKind kind = ControlKind::kEntry) {
    Control& c = window().Add(kind, std::move(label));
    // The control holds a pointer to the field, so pass a member of choices_ that lives as long as
    // the dialog, not a temporary.
    c.use = &field;
    c.picture = std::move(picture);
  }
  void Check(std::string label, Field& field, std::string_view text) {
    Control& c = window().Add(ControlKind::kCheck, std::move(label));
    c.use = &field;
    c.text = text;
  }
  // Selects the control at fault and explains why. Response is not set and no close is posted, so
  // the dialog stays open for a correction.
  int Refuse(std::string_view label, std::string_view text) {
    window().Select(Feq(label));
    Message(std::string(text), std::string(kGetDevCheckCaption), MessageIcon::kExclamation);
    return kLevelNotify;
  }

  // A reference to the caller's globals, which must outlive the dialog.
  model::ZEB& zeb_;
  DeviceChoices choices_;
};

}  // namespace

void O_GETDEV(ThreadContext& thread, model::ZEB& zeb) {
  DeviceDialog dialog(thread, zeb);
  uint8_t answer = dialog.Run();
  // Both globals are set on every call, so nothing from an earlier request lingers: accepted gives
  // a request of 0, any other answer gives kDeviceCancelledRequest.
  thread.GlobalRequest = answer == response::kCompleted ? 0 : kDeviceCancelledRequest;
  thread.GlobalResponse = answer;
}

}  // namespace koru

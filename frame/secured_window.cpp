/*
 * Ties a window's life to the user's rights. CheckRights runs first and leaves the rights sum that
 * later turns requests into view requests; ApplyControlSecurity then needs the open window and
 * fills the queue that the Alt+F12 dialog receives. Lookups, typed keys and buttons all pass
 * through Run, so the view rules hold for them too. Kill closes the relations and table sets
 * collected on the way.
 */
#include "frame/secured_window.h"

#include <utility>

#include "platform/runtime/strings.h"
#include "platform/zeb80/zeb045.h"

namespace koru {
namespace {

constexpr std::string_view kRefusedCaption = "Seguridad";
constexpr std::string_view kRefusedText = "El usuario no tiene derechos para ";
constexpr std::string_view kCheckFailedText = "No se pudieron leer los derechos para ";

}  // namespace

bool MayOpen(Module& module, ThreadContext& thread, std::string_view key) {
  model::ZEB& zeb = module.ZEB;
  // Cleared first so that the status examined after a refusal comes from O_VERIFI and not from
  // earlier work on this thread.
  thread.errors().Clear();
  if (O_VERIFI(thread, zeb, zeb.USUARIO.value(), Clip(zeb.APLICACION.value()), key) != 0) return true;
  if (module.Unattended() || !thread.session().interactive()) return false;
  const ErrorStatus& status = thread.errors();
  std::string text;
  // With a connection, no error or a missing record counts as a plain refusal. Anything else means
  // the rights could not be read, and the reason is added, preferring the driver's text over the
  // run-time's.
  if (thread.connection() != nullptr && (status.code() == kNoError || status.code() == kRecordNotFound)) {
    text = std::string(kRefusedText) + std::string(key);
  } else {
    const std::string& reason = status.file_message().empty() ? status.message() : status.file_message();
    text = std::string(kCheckFailedText) + std::string(key) + (reason.empty() ? "" : ": " + reason);
  }
  thread.session().Message(thread,
                           MessageBoxSpec{text, std::string(kRefusedCaption), MessageIcon::kExclamation});
  return false;
}

SecuredWindow::SecuredWindow(Module& module, ThreadContext& thread, std::string title, std::string key,
                             std::vector<std::string> securable, Kind kind)
    : WindowManager(thread, std::move(title)),
      module_(module),
      key_(std::move(key)),
      securable_(std::move(securable)),
      kind_(kind) {}

int SecuredWindow::CheckRights() {
  if (module_.ErrorManagerRef) {
    module_.ErrorManagerRef->SetProcedureName(thread(), key_);
    // Remembered so that Kill resets the error manager's procedure name only when this window has
    // set it.
    named_ = true;
  }
  int level = WindowManager::Init();
  if (level != kLevelBenign) return level;
  thread().GlobalRequest = 0;
  thread().GlobalResponse = 0;
  AddItem(module_.TextTranslator);
  model::ZEB& zeb = module_.ZEB;
  zeb.PROCESO = key_;
  if (!MayOpen(module_, thread(), key_)) return kLevelFatal;
  // A_ADI 1 and A_MOD 1 with the other two 0 give 2. Only a sum of 0 makes Run and RunByName
  // replace the request with view.
  rights_sum_ =
      static_cast<uint8_t>(zeb.A_ADI.value() + zeb.A_MOD.value() + zeb.A_BOR.value() + zeb.A_VERONLY.value());
  return kLevelBenign;
}

void SecuredWindow::ApplyControlSecurity() {
  Window& w = window();
  w.AddAlert(key::kAltF12);
  control_queue_.Free();
  model::ZEB& zeb = module_.ZEB;
  std::string application = Clip(zeb.APLICACION.value());
  std::string flag = LEERSPR(thread(), application, key_);
  // An empty answer becomes a blank, so the flag has one character. Unless it is "1" no control is
  // restricted, yet every name is still queued for the security dialog.
  security_flag_ = flag.empty() ? std::string(" ") : flag.substr(0, 1);
  for (const std::string& name : securable_) {
    zebqueuectl_.NOMBRECONTROL = name;
    control_queue_.Add();
    if (security_flag_ != "1") continue;
    std::string code = LEERSCC(thread(), application, key_, name, Clip(zeb.GRUPO.value()));
    // Padding to two characters makes both positions readable. "1" becomes "1 " and hides the
    // control, "1D" or "1d" disables it, and "2" followed by a nonblank disables it only when the
    // window was opened for change.
    code.resize(2, ' ');
    char no_run = code[0];
    std::string see = Upper(Clip(code.substr(1, 1)));
    Control* c = w.Find(name);
    if (!c) continue;
    if (no_run == '1') {
      if (see == "D") {
        c->LockDisabled();
      } else {
        c->LockHidden();
      }
    } else if (no_run == '2' && Request == request::kChange && !see.empty()) {
      c->LockDisabled();
    }
  }
  w.AddAlert(key::kAltF11);
  w.MarkChanged();
}

uint8_t SecuredWindow::Run(uint16_t number, uint8_t request_code) {
  uint8_t substituted = rights_sum_ == 0 ? request::kView : request_code;
  if (!has_lookups_) return WindowManager::Run(number, substituted);
  // Request is this window's own request, not the one passed in: a window that is itself viewing
  // opens no lookup or form.
  if (Request == request::kView) return response::kCancelled;
  return WindowManager::Run(number, substituted);
}

uint8_t SecuredWindow::RunByName(std::string_view name, uint8_t request_code, const ProcedureArgs& args) {
  uint8_t substituted = rights_sum_ == 0 ? request::kView : request_code;
  if (Request == request::kView) return response::kCancelled;
  thread().GlobalRequest = substituted;
  // Zeroed before the call so that a procedure that sets no response does not hand back an older
  // one.
  thread().GlobalResponse = 0;
  module_.procedures().Call(thread(), name, args);
  return thread().GlobalResponse;
}

uint8_t SecuredWindow::Run() {
  uint8_t answer = WindowManager::Run();
  if (kind_ == Kind::kForm && Request == request::kView) return response::kCancelled;
  return answer;
}

int SecuredWindow::TakeWindowEvent() {
  int level = WindowManager::TakeWindowEvent();
  if (event_id() != event::kAlertKey) return level;
  model::ZEB& zeb = module_.ZEB;
  std::string application = Clip(zeb.APLICACION.value());
  if (keycode() == key::kAltF11) {
    std::string text = key_;
    for (char& ch : text)
      if (ch == ':') ch = '_';
    module_.TraerTf.O_TRAERTF(Clip(text), application, kModuleName, key_);
    return level;
  }
  if (keycode() == key::kAltF12) {
    std::string caption =
        std::string(kSecurityCaption) + std::string(kSecurityCaptionVersion) + Clip(zeb.CNFOPCION.value());
    MessageButton answer = Message(std::string(kSecurityQuestion) + key_, caption, MessageIcon::kInformation,
                                   kButtonYes | kButtonCancel, kButtonCancel);
    if (answer != kButtonYes) return kLevelNotify;
    zeb.PROCESO = key_;
    if (!MayOpen(module_, thread(), kSecurityDialogKey)) return kLevelNotify;
    ZEB045(thread(), application, key_, Clip(zeb.GRUPO.value()), control_queue_, field_queue_);
    return level;
  }
  return level;
}

bool SecuredWindow::TakeTypedKey(Field& value, Field& key_field, FileManager& file, const Key& key,
                                 uint16_t lookup) {
  Control* c = window().Get(field());
  // A blank value in a field that is not required skips the lookup and is accepted as it stands.
  if (!Blank(value.Text()) || (c && c->required)) {
    key_field.SetText(value.Text());
    if (file.TryFetch(key) != kLevelBenign) {
      if (Run(lookup, request::kSelect) == response::kCompleted) {
        value.SetText(key_field.Text());
      } else {
        // The focus returns to the field and Reset is skipped, so the caller must stop handling
        // the entry on false.
        window().Select(field());
        return false;
      }
    }
  }
  Reset(true);
  return true;
}

void SecuredWindow::TakeLookupButton(Field& value, Field& key_field, uint16_t lookup) {
  // Must come before the copy, so that the lookup starts from what is on the screen.
  Update();
  key_field.SetText(value.Text());
  if (Run(lookup, request::kSelect) == response::kCompleted) value.SetText(key_field.Text());
  Reset(true);
}

void SecuredWindow::HideButtonsWithoutRights(std::string_view insert, std::string_view change,
                                             std::string_view erase) {
  // With no rights at all the buttons stay as they are, since Run already turns their requests
  // into view. Otherwise A_ADI 1 and A_MOD 0 show insert and hide change.
  if (rights_sum_ == 0) return;
  const model::ZEB& zeb = module_.ZEB;
  const std::pair<std::string_view, uint8_t> buttons[] = {
      {insert, zeb.A_ADI.value()}, {change, zeb.A_MOD.value()}, {erase, zeb.A_BOR.value()}};
  for (const auto& [label, right] : buttons)
    if (!label.empty()) window()[label].SetHidden(right == 0);
}

int SecuredWindow::Kill() {
  int level = WindowManager::Kill();
  // Any other level returns before the lists are touched; once closed, they are emptied so that
  // nothing is closed twice.
  if (level != kLevelBenign) return level;
  for (RelationManager* r : relations_) r->Close();
  relations_.clear();
  for (TableSet* tables : table_sets_) tables->Close();
  table_sets_.clear();
  if (named_ && module_.ErrorManagerRef) module_.ErrorManagerRef->SetProcedureName();
  return kLevelBenign;
}

}  // namespace koru

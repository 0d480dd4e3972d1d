/*
 * Runs one window from Init to Kill. Ask accepts events and TakeEvent offers each to the
 * components, then to the Take operations; TakeCompleted stores the primary row. The OK and cancel
 * paths set Response and post kCloseWindow instead of closing directly, so components and
 * overrides still see the closing. The request comes in through the thread's GlobalRequest.
 */
#include "platform/classlib/window_manager.h"

#include "platform/runtime/procedure_table.h"
#include "platform/runtime/strings.h"

namespace koru {

WindowManager::WindowManager(ThreadContext& thread, std::string title)
    : thread_(thread), window_(thread, std::move(title)) {}

uint8_t WindowManager::Run() {
  if (Init() == kLevelBenign) Ask();
  // Kill runs even when Init refused, so the components are ended and the window is closed either
  // way.
  Kill();
  return Response == 0 ? response::kCancelled : Response;
}

uint8_t WindowManager::Run(uint16_t number, uint8_t request) {
  auto it = procedures_.find(number);
  const ProcedureTable* table = session().procedures();
  if (it == procedures_.end() || !table) return response::kCancelled;
  thread_.GlobalRequest = request;
  // Cleared so that the response of an earlier call is not taken for the answer to this one.
  thread_.GlobalResponse = 0;
  table->Call(thread_, it->second);
  return thread_.GlobalResponse;
}

int WindowManager::Init() {
  // Copied now because Run(number, request) overwrites GlobalRequest when this window opens
  // another procedure.
  Request = thread_.GlobalRequest;
  Response = 0;
  Dead = false;
  return kLevelBenign;
}

int WindowManager::Kill() {
  // A second call stops here, so no component is ended twice; Init sets Dead back to false.
  if (Dead) return kLevelNotify;
  Dead = true;
  for (WindowComponent* c : components_) c->Kill();
  window_.Close();
  return kLevelBenign;
}

void WindowManager::Ask() {
  if (!window_.is_open()) return;
  for (;;) {
    event_ = window_.Accept();
    int level = TakeEvent();
    // An answer of kLevelNotify to the close event keeps the window open and the loop running.
    // kLevelFatal ends the loop on any event.
    if (event_.id == event::kCloseWindow && level != kLevelNotify) break;
    if (level == kLevelFatal) break;
    if (!window_.is_open()) break;
  }
}

int WindowManager::TakeEvent() {
  // Components are asked in the order they were added. The first answer other than benign hides
  // the event from the later ones as well as from the window.
  for (WindowComponent* c : components_) {
    int level = c->TakeEvent(event_);
    if (level != kLevelBenign) return level;
  }
  int level = kLevelBenign;
  if (event_.control != 0 && event::IsFieldEvent(event_.id)) {
    switch (event_.id) {
      case event::kAccepted:
        level = TakeAccepted();
        break;
      case event::kSelected:
        level = TakeSelected();
        break;
      case event::kNewSelection:
        level = TakeNewSelection();
        break;
      default:
        break;
    }
    // Runs only if the specific operation answered benign, so an override that refuses an event
    // also stops the general handling.
    if (level == kLevelBenign) level = TakeFieldEvent();
    return level;
  }
  return TakeWindowEvent();
}

int WindowManager::TakeAccepted() {
  if (OkControl != 0 && field() == OkControl) return TakeCompleted();
  if (CancelControl != 0 && field() == CancelControl) {
    // Set before the close event is handled, since TakeWindowEvent fills in a Response only while
    // it is 0.
    Response = response::kCancelled;
    window_.Post(event::kCloseWindow);
  }
  return kLevelBenign;
}

int WindowManager::TakeSelected() { return kLevelBenign; }
int WindowManager::TakeNewSelection() { return kLevelBenign; }

int WindowManager::TakeWindowEvent() {
  if (event_.id == event::kCloseWindow && Response == 0) Response = response::kCancelled;
  return kLevelBenign;
}

int WindowManager::TakeFieldEvent() {
  if (history_key_ != 0 && event_.id == event::kAlertKey && event_.keycode == history_key_) {
    Control* c = window_.Get(event_.control ? event_.control : window_.focus());
    if (c && c->use && window_.Usable(*c) && !c->read_only) {
      auto& saved = session().FieldHistory(window_.title);
      auto it = saved.find(c->label());
      if (it != saved.end()) {
        window_.Change(c->id(), it->second);
        // The accepted event makes a restored value go through the same handling as one the user
        // entered.
        window_.Post(event::kAccepted, c->id());
      }
    }
  }
  return kLevelBenign;
}

int WindowManager::TakeCompleted() {
  // A view stores nothing, so OK only closes and the answer never passes
  // for a saved row.
  if (Request == request::kView) {
    Response = response::kCancelled;
    window_.Post(event::kCloseWindow);
    return kLevelBenign;
  }
  // The fields take the window's values first because the checks below read the fields, not the
  // controls.
  Update();
  // Required entries must hold a value before anything is stored; a delete
  // stores no entry, so it asks for none (a row stored without a required
  // value can still be removed).
  for (const auto& c : window_.controls()) {
    if (Request == request::kDelete) break;
    // A control the user cannot use, or one without a field, is not asked for.
    if (!c->required || !window_.Usable(*c) || !c->use) continue;
    // Blank text is empty for every type, and for types other than the two strings 0 is empty too.
    // A required number holding 0 is refused, while a required text "0" passes.
    if (Clip(c->use->Text()).empty() || (c->use->type() != FieldType::kCString &&
                                         c->use->type() != FieldType::kString && c->use->Number() == 0)) {
      window_.Select(c->id());
      Message(std::string(kRequiredFieldText), std::string(kRequiredFieldCaption), MessageIcon::kExclamation);
      return kLevelNotify;
    }
  }
  if (primary_) {
    int level = kLevelBenign;
    switch (Request) {
      case request::kInsert:
        level = primary_->Insert();
        break;
      case request::kChange:
        level = primary_->Update();
        break;
      case request::kDelete:
        level = primary_->Delete();
        break;
      default:
        break;
    }
    // A row the database refused is never passed off as saved: the form
    // stays open with the row as typed.
    if (level != kLevelBenign) return kLevelNotify;
  }
  // Reached only after the row was stored, so history never holds refused values. Entries are kept
  // by window title and control label, so windows with the same title share them.
  if (history_key_ != 0) {
    auto& saved = session().FieldHistory(window_.title);
    for (const auto& c : window_.controls())
      if (c->use) saved[c->label()] = c->value_text;
  }
  Response = response::kCompleted;
  window_.Post(event::kCloseWindow);
  return kLevelBenign;
}

void WindowManager::EnableHistory(int keycode) {
  history_key_ = keycode;
  window_.AddAlert(keycode);
}

int WindowManager::PrimeUpdate() {
  if (Request == request::kInsert && primary_) {
    // A row the caller primed (a browse's range values) is kept; only a row
    // nobody prepared starts cleared.
    if (!primary_->primed()) primary_->buffer().Clear();
    // The mark counts for one row only. It is cleared after the test above so that the next insert
    // starts with an empty buffer.
    primary_->SetPrimed(false);
    PrimeFields();
  }
  return kLevelBenign;
}

void WindowManager::Update() { window_.Update(); }

void WindowManager::Reset(bool force) {
  // Components reset before the display, so the window is drawn with their new state.
  for (WindowComponent* c : components_) c->Reset(force);
  window_.Display();
}

int WindowManager::Feq(std::string_view label) const {
  const Control* c = window_.Find(label);
  return c ? c->id() : 0;
}

MessageButton WindowManager::Message(const std::string& text, const std::string& caption, MessageIcon icon,
                                     unsigned buttons, MessageButton default_button) {
  MessageBoxSpec box;
  box.text = text;
  box.caption = caption;
  box.icon = icon;
  box.buttons = buttons;
  box.default_button = default_button;
  return session().Message(thread_, box);
}

}  // namespace koru

/*
 * Checks a typed code against a table and falls back on a select procedure. Leaving the cell,
 * accepting the entry and pressing the button all end in AskLookup, which copies the cell's field
 * into the table's code field to search. After a completed choice the copy runs the other way, so
 * code_ has to hold the chosen code by then.
 */
#include "platform/classlib/edit_lookup_class.h"

#include "platform/runtime/procedure_table.h"

namespace koru {

void EditLookupClass::SetLookup(std::string procedure, Field* code, FileManager* file, const Key* key) {
  procedure_ = std::move(procedure);
  code_ = code;
  file_ = file;
  key_ = key;
}

void EditLookupClass::CreateControl() {
  EditClass::CreateControl();
  if (button_ == 0) button_ = AddButton("Lookup", "...");
}

uint8_t EditLookupClass::CallLookup() {
  ThreadContext& thread = window().thread();
  const ProcedureTable* table = window().session().procedures();
  if (procedure_.empty() || !table) return response::kCancelled;
  thread.GlobalRequest = request::kSelect;
  thread.GlobalResponse = 0;
  table->Call(thread, procedure_);
  uint8_t answer = thread.GlobalResponse;
  thread.GlobalRequest = 0;
  return answer;
}

int EditLookupClass::AskLookup(bool forced) {
  if (!UpdateField()) return edit_action::kRefused;
  bool found = false;
  if (code_ && file_ && key_) {
    // The fetch is given only the key, so the code goes into the table's field first.
    code_->FromValue(field_->ToValue());
    found = file_->TryFetch(*key_) == kLevelBenign;
  } else {
    found = true;  // nothing to look in: a typed code stands
  }
  if (found && !forced) return edit_action::kAccepted;
  if (CallLookup() != response::kCompleted) return edit_action::kNone;
  if (code_) field_->FromValue(code_->ToValue());
  Display();
  return edit_action::kAccepted;
}

int EditLookupClass::TakeAccepted(int action) {
  int answer = AskLookup(false);
  // Only a standing code lets the caller's action through; a cancelled select or refused text is
  // answered instead.
  return answer == edit_action::kAccepted ? action : answer;
}

int EditLookupClass::TakeEvent(const Event& e) {
  if (e.id == event::kAccepted && button_ != 0 && e.control == button_) return AskLookup(true);
  if (e.id == event::kAccepted && e.control == feq_) return AskLookup(false);
  return EditClass::TakeEvent(e);
}

}  // namespace koru

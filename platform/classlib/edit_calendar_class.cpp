/*
 * Adds a button to the cell editor and trades day numbers with a calendar procedure through the
 * thread's global request, response and answer, which are cleared before the call so that nothing
 * left by an earlier one is read.
 */
#include "platform/classlib/edit_calendar_class.h"

#include <charconv>

#include "platform/runtime/procedure_table.h"

namespace koru {

void EditCalendarClass::CreateControl() {
  EditClass::CreateControl();
  if (button_ == 0) button_ = AddButton("Calendar", "...");
}

int EditCalendarClass::AskCalendar() {
  UpdateField();
  ThreadContext& thread = window().thread();
  const ProcedureTable* table = window().session().procedures();
  if (!table) return edit_action::kNone;
  thread.GlobalAnswer.clear();
  thread.GlobalRequest = 0;
  thread.GlobalResponse = 0;
  table->Call(thread, kCalendarProcedure, {std::to_string(static_cast<int64_t>(field_->Number()))});
  const std::string& answer = thread.GlobalAnswer;
  int64_t day = 0;
  auto [end, ec] = std::from_chars(answer.data(), answer.data() + answer.size(), day);
  // The whole answer must read as a number: an empty one or "80000x" counts as no choice, and the
  // field gets no new date.
  bool chosen = thread.GlobalResponse == response::kCompleted && ec == std::errc() &&
                end == answer.data() + answer.size();
  thread.GlobalAnswer.clear();
  if (!chosen) return edit_action::kNone;
  field_->FromValue(Value{day});
  Display();
  return edit_action::kAccepted;
}

int EditCalendarClass::TakeEvent(const Event& e) {
  if (e.id == event::kAccepted && button_ != 0 && e.control == button_) return AskCalendar();
  return EditClass::TakeEvent(e);
}

}  // namespace koru

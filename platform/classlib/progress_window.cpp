/*
 * Keeps a progress window up to date and tells a long run whether to go on. Show only stores
 * values in the controls; Yield lets the session run, then reads the events that came in. A cancel
 * stays in cancelled_, so later yields of an interactive session answer false too.
 */
#include "platform/classlib/progress_window.h"

#include <algorithm>

#include "platform/runtime/event.h"

namespace koru {

ProgressWindow::ProgressWindow(ThreadContext& thread, std::string title)
    : thread_(thread), window_(thread, std::move(title)) {
  Control& bar = window_.Add(ControlKind::kProgress, std::string(kProgressBarControl));
  bar.progress_low = 0;
  bar.progress_high = 100;
  window_.Add(ControlKind::kString, std::string(kProgressTextControl));
  window_.Add(ControlKind::kString, std::string(kProgressPercentControl)).value_text = "0 %";
  Control& cancel = window_.Add(ControlKind::kButton, std::string(kProgressCancelControl));
  cancel.text = kProgressCancelText;
  cancel_ = cancel.id();
  // The controls exist even when the window is not opened, so Show works the same unattended.
  if (thread_.session().interactive()) window_.Open();
}

void ProgressWindow::Show(int percent, std::string_view text) {
  // A percent of 130 is shown as "100 %".
  percent = std::clamp(percent, 0, 100);
  window_[kProgressBarControl].progress = percent;
  window_[kProgressPercentControl].value_text = std::to_string(percent) + " %";
  window_[kProgressTextControl].value_text = std::string(text);
  window_.MarkChanged();
}

bool ProgressWindow::Yield() {
  Session& session = thread_.session();
  if (!session.interactive()) return !session.closing();
  bool going_on = session.Yield(thread_);
  if (CancelAsked()) cancelled_ = true;
  return going_on && !cancelled_;
}

bool ProgressWindow::CancelAsked() {
  bool asked = false;
  // The queue is emptied even after a cancel is found, so no old event waits for the next yield.
  while (std::optional<Event> e = window_.Poll()) {
    if (e->id == event::kAccepted && e->control == cancel_) asked = true;
    // The close a closing session sends is no clerk's cancel.
    if (e->id == event::kCloseWindow && !thread_.session().closing()) asked = true;
  }
  return asked;
}

}  // namespace koru

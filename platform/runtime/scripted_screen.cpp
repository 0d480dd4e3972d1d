/*
 * Lets a test drive the session's windows from its own thread while procedures run on theirs. An
 * action finds the newest window and its control under the session lock, hands over the input,
 * releases the lock and waits until the session is idle. Messages take another path: the asking
 * thread leaves its box in pending_ and sleeps in AwaitAnswer until Answer or Cancel wakes it,
 * unless an expected answer was queued beforehand. mutex_ guards that exchange. Attach must come
 * before the calls that look at or act on windows.
 */
#include "platform/runtime/scripted_screen.h"

#include <chrono>

namespace koru {

ScriptedScreen::ScriptedScreen(std::function<void(const std::string&)> on_failure, int timeout_ms)
    : on_failure_(std::move(on_failure)), timeout_ms_(timeout_ms) {}

// Can run with mutex_ held, as in ShowMessage, so the callback must not call a method of this
// screen that locks it.
void ScriptedScreen::Fail(const std::string& line) {
  if (on_failure_) on_failure_(line);
}

std::optional<MessageButton> ScriptedScreen::ShowMessage(const MessageBoxSpec& box, int thread) {
  std::lock_guard<std::mutex> lock(mutex_);
  history_.push_back(box);
  // After Cancel the default is returned at once, ahead of queued expectations; the box is in the
  // history all the same.
  if (cancelled_) return box.default_button;
  if (!expected_.empty()) {
    // Expectations are used up in the order they were queued, one per message. A text that does
    // not match is reported, yet the button still answers, so the procedure goes on.
    Expected e = expected_.front();
    expected_.pop_front();
    if (box.text.find(e.text_part) == std::string::npos)
      Fail("message '" + box.text + "' shown where one with '" + e.text_part + "' was expected");
    return e.button;
  }
  pending_ = box;
  pending_thread_ = thread;
  // A leftover answer would let the next AwaitAnswer return without waiting.
  answer_.reset();
  return std::nullopt;
}

MessageButton ScriptedScreen::AwaitAnswer(int) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The condition also catches an answer or a Cancel that came before the wait began. A given
  // answer wins over cancellation; the box's default is used when there is none.
  answered_.wait(lock, [&] { return answer_.has_value() || cancelled_; });
  MessageButton answer = answer_.value_or(pending_ ? pending_->default_button : kButtonNone);
  pending_.reset();
  answer_.reset();
  return answer;
}

bool ScriptedScreen::OpenFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  opened_files_.push_back(path);
  return true;
}

void ScriptedScreen::SetClipboard(const std::string& text) {
  Screen::SetClipboard(text);
  std::lock_guard<std::mutex> lock(mutex_);
  clipboard_texts_.push_back(text);
}

std::vector<std::string> ScriptedScreen::ClipboardTexts() {
  std::lock_guard<std::mutex> lock(mutex_);
  return clipboard_texts_;
}

void ScriptedScreen::Cancel() {
  std::lock_guard<std::mutex> lock(mutex_);
  cancelled_ = true;
  answered_.notify_all();
}

// WaitIdle takes the session lock, so the caller must have let go of it. With no session attached
// there is nothing to wait for.
bool ScriptedScreen::Settle() {
  if (!session_) return true;
  if (session_->WaitIdle(timeout_ms_)) return true;
  Fail("a procedure did not come back to wait for the clerk within " + std::to_string(timeout_ms_) + " ms");
  return false;
}

Window* ScriptedScreen::TopWindow() {
  auto lock = session_->Lock();
  auto windows = session_->OpenWindows();
  return windows.empty() ? nullptr : windows.back();
}

Window* ScriptedScreen::FindWindow(std::string_view title) {
  auto lock = session_->Lock();
  auto windows = session_->OpenWindows();
  // Walks from the newest window back, so the newer of two matches wins; an empty title matches
  // the newest window.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if ((*it)->title.compare(0, title.size(), title) == 0) return *it;
  return nullptr;
}

std::vector<std::string> ScriptedScreen::WindowTitles() {
  auto lock = session_->Lock();
  std::vector<std::string> out;
  for (Window* w : session_->OpenWindows()) out.push_back(w->title);
  return out;
}

Control* ScriptedScreen::Find(std::string_view label) {
  auto lock = session_->Lock();
  auto windows = session_->OpenWindows();
  return windows.empty() ? nullptr : windows.back()->Find(label);
}

std::string ScriptedScreen::ValueOf(std::string_view label) {
  auto lock = session_->Lock();
  auto windows = session_->OpenWindows();
  if (windows.empty()) return "";
  Control* c = windows.back()->Find(label);
  return c ? c->value_text : "";
}

std::vector<std::vector<std::string>> ScriptedScreen::RowsOf(std::string_view label) {
  auto lock = session_->Lock();
  std::vector<std::vector<std::string>> out;
  auto windows = session_->OpenWindows();
  if (windows.empty()) return out;
  Control* c = windows.back()->Find(label);
  if (!c) return out;
  // Rows count from 1, up to and including RowCount().
  for (size_t r = 1; r <= c->RowCount(); ++r) out.push_back(c->RowCells(r));
  return out;
}

std::string ScriptedScreen::Act(std::string_view label,
                                const std::function<std::string(Window&, Control*)>& deliver,
                                bool needs_control) {
  // A message still waiting here was not handled by the test, so it is reported and given its
  // default. This happens before the session lock is taken, because Answer takes that lock itself,
  // and before the window lookup, because the resumed procedure may open or close windows.
  if (auto pending = PendingMessage()) {
    Fail("unexpected message: " + pending->caption + ": " + pending->text);
    Answer(pending->default_button);
  }
  std::string result;
  {
    auto lock = session_->Lock();
    auto windows = session_->OpenWindows();
    if (windows.empty()) {
      result = "no window is open";
    } else {
      Window& w = *windows.back();
      Control* c = label.empty() ? nullptr : w.Find(label);
      if (needs_control && !c) {
        result = "window '" + w.title + "' has no control " + std::string(label);
      } else {
        result = deliver(w, c);
      }
    }
  }
  // The inner block has freed the session lock by now, which the woken threads need. A time-out is
  // reported through the failure callback, while the action still returns an empty string.
  if (result.empty()) Settle();
  return result;
}

std::string ScriptedScreen::Type(std::string_view label, std::string text) {
  return Act(label, [&](Window& w, Control* c) { return w.DeliverAccepted(c->id(), text); });
}

std::string ScriptedScreen::Accept(std::string_view label) {
  return Act(label, [&](Window& w, Control* c) { return w.DeliverAccepted(c->id()); });
}

std::string ScriptedScreen::Press(std::string_view label) {
  return Act(label, [&](Window& w, Control* c) {
    if (c->kind() == ControlKind::kCheck) {
      // Any value other than true_value counts as off, so pressing then sets true_value.
      std::string next = c->value_text == c->true_value ? c->false_value : c->true_value;
      return w.DeliverAccepted(c->id(), next);
    }
    if (c->kind() == ControlKind::kRadio) {
      Control* option = w.Get(c->parent());
      if (option && option->kind() == ControlKind::kOption) {
        // The input goes to the parent option and carries this button's true_value. Since that
        // delivery names only the option, the button's own state has to be tested here.
        std::string refused = w.Usable(*c) ? "" : "the control is disabled";
        if (!refused.empty()) return refused;
        return w.DeliverAccepted(option->id(), c->true_value);
      }
    }
    return w.DeliverAccepted(c->id());
  });
}

std::string ScriptedScreen::Pick(std::string_view label, size_t row) {
  return Act(label, [&](Window& w, Control* c) { return w.DeliverNewSelection(c->id(), row); });
}

std::string ScriptedScreen::PickAndSelect(std::string_view label, size_t row) {
  // A double-click: the row becomes the selected one, then the list is accepted.
  std::string r = Pick(label, row);
  if (!r.empty()) return r;
  // The session has been given time to settle since the pick, so the label is looked up afresh in
  // whichever window is now on top.
  return Act(label, [&](Window& w, Control* c) { return w.DeliverAccepted(c->id()); });
}

std::string ScriptedScreen::ChooseTab(std::string_view tab_label) {
  return Act(tab_label, [&](Window& w, Control* c) {
    if (c->kind() != ControlKind::kTab) return std::string("the control is not a tab");
    return w.DeliverTab(c->parent(), c->id());
  });
}

std::string ScriptedScreen::PressKey(int keycode, std::string_view label) {
  // No control is required: without one, the key goes to the window with control id 0.
  return Act(
      label, [&](Window& w, Control* c) { return w.DeliverKey(keycode, c ? c->id() : 0); }, false);
}

std::string ScriptedScreen::SendFieldEvent(std::string_view label, int event_id, int keycode) {
  return Act(label, [&](Window& w, Control* c) { return w.DeliverFieldEvent(c->id(), event_id, keycode); });
}

std::string ScriptedScreen::PostWindowEvent(int event_id) {
  return Act(
      "", [&](Window& w, Control*) { return w.DeliverWindowEvent(event_id); }, false);
}

std::string ScriptedScreen::CloseTopWindow() { return PostWindowEvent(event::kCloseWindow); }

std::string ScriptedScreen::PressDuringRun(std::string_view window_title, std::string_view label) {
  // Waiting for this lock counts as contention, which makes a run step aside at its next yield.
  // Act is bypassed because its wait for an idle session would last as long as the run.
  auto lock = session_->Lock();
  auto windows = session_->OpenWindows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    Window& w = **it;
    if (w.title.compare(0, window_title.size(), window_title) != 0) continue;
    Control* c = w.Find(label);
    // The newest matching window decides alone: if it lacks the control, older matches are not
    // tried.
    if (!c) return "window '" + w.title + "' has no control " + std::string(label);
    return w.DeliverAccepted(c->id());
  }
  return "no window '" + std::string(window_title) + "' is open";
}

std::optional<MessageBoxSpec> ScriptedScreen::PendingMessage() {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_;
}

std::string ScriptedScreen::Answer(MessageButton button) {
  int thread = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!pending_) return "no message is waiting";
    // `buttons` is a bit set, so a button the box does not offer is refused and the message keeps
    // waiting.
    if (!(pending_->buttons & button)) return std::string("the message has no button ") + ButtonName(button);
    // The thread number is copied so that mutex_ can be released before ResumeFromMessage takes
    // the session lock. ShowMessage takes mutex_ with the session lock already held, so nesting
    // them the other way round here could deadlock.
    thread = pending_thread_;
  }
  // Counted running before it wakes, so Settle() cannot return in between.
  session_->ResumeFromMessage(thread);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    answer_ = button;
    answered_.notify_all();
  }
  Settle();
  return "";
}

void ScriptedScreen::ExpectMessage(std::string text_part, MessageButton button) {
  std::lock_guard<std::mutex> lock(mutex_);
  expected_.push_back(Expected{std::move(text_part), button});
}

std::vector<MessageBoxSpec> ScriptedScreen::Messages() {
  std::lock_guard<std::mutex> lock(mutex_);
  return history_;
}

std::vector<std::string> ScriptedScreen::OpenedFiles() {
  std::lock_guard<std::mutex> lock(mutex_);
  return opened_files_;
}

}  // namespace koru

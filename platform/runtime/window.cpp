/*
 * Keeps a window's controls and its queue of events, and connects the procedure that owns the
 * window with the screen that shows it. The screen hands input in through the Deliver methods,
 * which check it, store it and queue an event, or answer with the reason for refusing; an empty
 * answer means it was taken. The owning thread takes events out with Accept, parking while there
 * are none. Display and Update carry values between the bound fields and the shown texts. Both
 * sides rely on the module lock, which is released only while the thread is parked.
 */
#include "platform/runtime/window.h"

#include <stdexcept>

#include "platform/runtime/session.h"

namespace koru {

Window::Window(ThreadContext& thread, std::string title_text)
    : title(std::move(title_text)), thread_(thread), id_(thread.session().NextWindowId()) {}

// A window still open is closed first, so that the thread's list keeps no pointer to a destroyed
// window.
Window::~Window() {
  if (open_) Close();
}

namespace {

// Folds only ASCII letters, so accented letters in a label must match exactly.
std::string LabelKey(std::string_view label) {
  std::string key(label);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

}  // namespace

Control& Window::Add(ControlKind kind, std::string label, int parent) {
  // Numbers are positions counted from 1, which lets Get index directly and leaves 0 free to mean
  // no control.
  int id = static_cast<int>(controls_.size()) + 1;
  // The key is made before the label is moved into the control on the next line.
  by_label_.emplace(LabelKey(label), id);
  controls_.push_back(std::make_unique<Control>(id, kind, std::move(label), parent));
  return *controls_.back();
}

Control* Window::Find(std::string_view label) const {
  auto it = by_label_.find(LabelKey(label));
  return it == by_label_.end() ? nullptr : Get(it->second);
}

Control* Window::Get(int id) const {
  // The parent number 0 ends up here, and the nullptr is what stops the climbs in Visible and
  // Usable.
  if (id < 1 || static_cast<size_t>(id) > controls_.size()) return nullptr;
  return controls_[static_cast<size_t>(id - 1)].get();
}

Control& Window::operator[](std::string_view label) const {
  Control* c = Find(label);
  // A wrong label is treated as a programming error; use Find where a label may be absent.
  if (!c) throw std::logic_error("window '" + title + "' has no control " + std::string(label));
  return *c;
}

bool Window::Visible(const Control& control) const {
  for (const Control* c = &control; c; c = Get(c->parent())) {
    if (c->hidden()) return false;
    // A control on a tab shows only while its tab is the selected one; the
    // tab itself (its heading) shows whichever tab is selected.
    if (c->kind() == ControlKind::kTab && c != &control) {
      const Control* sheet = Get(c->parent());
      // With tab 2 selected, an entry on tab 3 is hidden. A sheet whose selected_tab is still 0
      // hides nothing.
      if (sheet && sheet->selected_tab != 0 && sheet->selected_tab != c->id()) return false;
    }
  }
  return true;
}

bool Window::Usable(const Control& control) const {
  if (!Visible(control)) return false;
  // A disabled group, tab or sheet disables everything inside it.
  for (const Control* c = &control; c; c = Get(c->parent()))
    if (c->disabled()) return false;
  return true;
}

void Window::Open() {
  if (open_) return;
  open_ = true;
  // A sheet without a selection gets its first tab, in the order the controls were added; a
  // selection made earlier is kept.
  for (const auto& c : controls_)
    if (c->kind() == ControlKind::kSheet && c->selected_tab == 0)
      for (const auto& t : controls_)
        if (t->kind() == ControlKind::kTab && t->parent() == c->id()) {
          c->selected_tab = t->id();
          break;
        }
  Display();
  thread_.windows().push_back(this);
  thread_.session().WindowOpened(*this);
  Post(event::kOpenWindow);
}

void Window::Close() {
  if (!open_) return;
  // Cleared at once, so that a second Close, from the destructor for instance, does nothing.
  open_ = false;
  auto& list = thread_.windows();
  // The whole list is searched because the window being closed need not be the newest.
  for (auto it = list.begin(); it != list.end(); ++it)
    if (*it == this) {
      list.erase(it);
      break;
    }
  thread_.session().WindowClosed(*this);
}

// For events that come from outside the owning thread. The event is queued before the wake, so
// Accept finds it when Park returns.
void Window::Enqueue(Event e) {
  events_.push_back(e);
  thread_.session().Wake(thread_);
}

// Only queues: a parked thread is not woken, so this suits events the running thread posts to its
// own window.
void Window::Post(int event_id, int control, int keycode) {
  events_.push_back(Event{event_id, control, keycode});
}

Event Window::Accept() {
  Session& session = thread_.session();
  // Parking is per thread, so a wake may have been meant for another of its windows; the queue is
  // checked again each time. Events already queued are handed out even when the session is
  // closing.
  while (events_.empty()) {
    if (!session.interactive()) {
      // Unattended: nobody can answer this window. Say so once and close it.
      if (!told_unattended_) session.Log("window opened without a screen: " + title);
      told_unattended_ = true;
      return Event{event::kCloseWindow, 0, 0};
    }
    if (session.closing()) {
      // The session ends and nobody will answer: a window that did not take
      // the close event it was sent (or opened after it) closes now, so that
      // its loop ends instead of waiting for ever.
      Close();
      return Event{event::kCloseWindow, 0, 0};
    }
    session.Park(thread_);
    // The lock was free during the wait, so the window may have been closed meanwhile.
    if (!open_) return Event{event::kCloseWindow, 0, 0};
  }
  Event e = events_.front();
  events_.pop_front();
  return e;
}

// Takes an event if there is one and never parks, so the caller keeps the lock.
std::optional<Event> Window::Poll() {
  if (events_.empty()) return std::nullopt;
  Event e = events_.front();
  events_.pop_front();
  return e;
}

// Copies field values to the shown texts; control 0 means all of them. Controls without a bound
// field keep their text.
void Window::Display(int control) {
  for (const auto& c : controls_) {
    if (control != 0 && c->id() != control) continue;
    if (c->use) c->value_text = c->FormattedValue();
  }
  MarkChanged();
}

void Window::Update(int control) {
  for (const auto& c : controls_) {
    if (control != 0 && c->id() != control) continue;
    // Strings and prompts are filled by Display but take no input, so their text is not read back.
    if (c->use && c->kind() != ControlKind::kString && c->kind() != ControlKind::kPrompt) c->TakeValueText();
  }
}

// Sets a text from code: no refusal check is made and no event follows, and an unknown control
// number is ignored.
void Window::Change(int control, std::string text) {
  Control* c = Get(control);
  if (!c) return;
  c->value_text = std::move(text);
  c->TakeValueText();
  MarkChanged();
}

std::string Window::Refusal(int control) const {
  if (!open_) return "the window is closed";
  if (hidden) return "the window is hidden";
  const Control* c = Get(control);
  if (!c) return "no such control";
  // Tested before Usable, which also fails for hidden controls and would give the wrong reason.
  if (!Visible(*c)) return "the control is hidden";
  if (!Usable(*c)) return "the control is disabled";
  if (c->read_only) return "the control is read-only";
  return "";
}

std::string Window::DeliverAccepted(int control, std::optional<std::string> text) {
  std::string refused = Refusal(control);
  if (!refused.empty()) return refused;
  // Get cannot return nullptr here, since Refusal has already found the control.
  Control& c = *Get(control);
  if (c.kind() == ControlKind::kPrompt || c.kind() == ControlKind::kString ||
      c.kind() == ControlKind::kGroup || c.kind() == ControlKind::kImage ||
      c.kind() == ControlKind::kProgress)
    return "the control takes no input";
  if (text) {
    // TakeValueText works on value_text, so the new text has to be stored first; if it is refused,
    // the old one is put back and no event is queued.
    std::string before = c.value_text;
    c.value_text = *text;
    if (!c.TakeValueText()) {
      c.value_text = before;
      return "the value does not fit the picture " + c.picture;
    }
    // The field shows as its picture gives it back.
    if (c.use) c.value_text = c.FormattedValue();
  }
  // Queued last, so the procedure already finds the new value when it handles the event. Without a
  // text, the event is all that happens.
  Enqueue(Event{event::kAccepted, control, 0});
  return "";
}

std::string Window::DeliverNewSelection(int control, size_t row) {
  std::string refused = Refusal(control);
  if (!refused.empty()) return refused;
  Control& c = *Get(control);
  if (c.kind() != ControlKind::kList && c.kind() != ControlKind::kDropList && c.kind() != ControlKind::kCombo)
    return "the control is not a list";
  // Rows count from 1. A list without a queue has its row stored unchecked.
  if (c.queue && (row == 0 || row > c.RowCount())) return "no such row";
  c.selected_row = row;
  Enqueue(Event{event::kNewSelection, control, 0});
  return "";
}

std::string Window::DeliverSelected(int control) {
  std::string refused = Refusal(control);
  if (!refused.empty()) return refused;
  Enqueue(Event{event::kSelected, control, 0});
  return "";
}

std::string Window::DeliverTab(int sheet, int tab) {
  // Checking the tab covers the sheet too, because the checks climb through the parents. A tab
  // that is not selected still passes, as its heading is visible.
  std::string refused = Refusal(tab);
  if (!refused.empty()) return refused;
  Control* s = Get(sheet);
  Control* t = Get(tab);
  if (!s || s->kind() != ControlKind::kSheet || t->parent() != sheet) return "no such tab";
  s->selected_tab = tab;
  // The event carries the sheet's number; which tab was chosen is read from selected_tab.
  Enqueue(Event{event::kNewSelection, sheet, 0});
  return "";
}

std::string Window::DeliverKey(int keycode, int control) {
  if (!open_) return "the window is closed";
  if (!HasAlert(keycode)) return "the key is not one the window takes";
  // Control 0 addresses the key to the window as a whole and skips the control checks.
  if (control != 0) {
    std::string refused = Refusal(control);
    if (!refused.empty()) return refused;
  }
  Enqueue(Event{event::kAlertKey, control, keycode});
  return "";
}

std::string Window::DeliverFieldEvent(int control, int event_id, int keycode) {
  std::string refused = Refusal(control);
  if (!refused.empty()) return refused;
  Enqueue(Event{event_id, control, keycode});
  return "";
}

std::string Window::DeliverWindowEvent(int event_id) {
  // Being open is the only condition, so a hidden window can still be sent its close event.
  if (!open_) return "the window is closed";
  Enqueue(Event{event_id, 0, 0});
  return "";
}

}  // namespace koru

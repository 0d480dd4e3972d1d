// A window of the run-time: its controls, alert keys and event queue. The
// procedure that owns it takes its events with Accept(); screens deliver the
// clerk's input with the Deliver* calls, which refuse input for a control
// that is hidden, disabled or read-only so that no handler runs for it.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/runtime/control.h"
#include "platform/runtime/event.h"

namespace koru {

class Session;
class ThreadContext;

class Window {
 public:
  Window(ThreadContext& thread, std::string title);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  ThreadContext& thread() { return thread_; }
  // Session-wide number of the window, for screens.
  int id() const { return id_; }
  std::string title;
  std::string icon;
  int width = 0, height = 0;
  // HIDE and UNHIDE of the whole window: it stays open and keeps its thread.
  bool hidden = false;
  // Window properties set by number that have no named member.
  std::map<int, std::string> numbered;

  // Controls are numbered from 1 in the order they are added.
  Control& Add(ControlKind kind, std::string label, int parent = 0);
  // By label ("?GLO:ENVIO"), case-insensitive; nullptr when there is none.
  Control* Find(std::string_view label) const;
  Control* Get(int id) const;
  Control& operator[](std::string_view label) const;
  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
  // Whether a control and every control holding it are visible and enabled.
  bool Usable(const Control& control) const;
  bool Visible(const Control& control) const;

  void AddAlert(int keycode) { alerts_.insert(keycode); }
  bool HasAlert(int keycode) const { return alerts_.count(keycode) > 0; }

  // OPEN and CLOSE. Opening posts the open-window event.
  void Open();
  void Close();
  bool is_open() const { return open_; }

  // ACCEPT: the next event, waiting for the clerk when there is none. A
  // window on a session without a screen gets the close-window event; so
  // does one on a closing session, which then closes.
  Event Accept();
  // The next event already queued, without waiting: what a long run looks
  // at between rows (a Cancel pressed meanwhile).
  std::optional<Event> Poll();
  // POST: an event for this window's own loop.
  void Post(int event_id, int control = 0, int keycode = 0);
  // DISPLAY: bound values into the controls (0: all). UPDATE: the reverse.
  void Display(int control = 0);
  void Update(int control = 0);
  // SELECT: the control that gets the focus next.
  void Select(int control) {
    focus_ = control;
    MarkChanged();
  }
  int focus() const { return focus_; }
  // CHANGE: a control's text and its bound value.
  void Change(int control, std::string text);
  // The screen is told of the window's state when its thread next waits.
  void MarkChanged() { changed_ = true; }
  bool changed() const { return changed_; }
  void ClearChanged() { changed_ = false; }

  // For screens, with the session lock held. Each answers "" when the input
  // was taken, else why it was refused. Text is taken into the bound field
  // before the procedure sees the accepted event.
  std::string DeliverAccepted(int control, std::optional<std::string> text = std::nullopt);
  std::string DeliverNewSelection(int control, size_t row);
  std::string DeliverSelected(int control);
  std::string DeliverTab(int sheet, int tab);
  std::string DeliverKey(int keycode, int control = 0);
  std::string DeliverWindowEvent(int event_id);
  // Any other field event of a usable control (scrolling a list, a heading
  // pressed, a tree row expanded); `keycode` carries a detail such as the
  // column or the row.
  std::string DeliverFieldEvent(int control, int event_id, int keycode = 0);

 private:
  std::string Refusal(int control) const;
  void Enqueue(Event e);

  ThreadContext& thread_;
  int id_;
  std::vector<std::unique_ptr<Control>> controls_;
  // The first control of each label, by its label in ASCII lower case (as
  // strncasecmp compares), so that Find does not scan every control.
  std::unordered_map<std::string, int> by_label_;
  std::set<int> alerts_;
  std::deque<Event> events_;
  bool open_ = false;
  bool changed_ = false;
  bool told_unattended_ = false;
  int focus_ = 0;
};

}  // namespace koru

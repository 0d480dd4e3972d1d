/*
 * Sends toolbar presses to the current target by posting events to the window. AddTarget and
 * SetTarget choose current_; CanAct decides whether it can take an action, and both Act and
 * DisplayButtons ask it, so a button's look and its effect follow one test. Init has to run before
 * AddButton and AddTarget because it empties both lists.
 */
#include "platform/classlib/toolbar_class.h"

namespace koru {

namespace {

// Indexed by the value of ToolbarAction, so the labels must stay in the order of the enum.
constexpr std::array<std::string_view, kToolbarActionCount> kLabels = {
    "?Toolbar:Insert", "?Toolbar:Change",  "?Toolbar:Delete",   "?Toolbar:Select", "?Toolbar:Top",
    "?Toolbar:Bottom", "?Toolbar:PageUp",  "?Toolbar:PageDown", "?Toolbar:Up",     "?Toolbar:Down",
    "?Toolbar:Locate", "?Toolbar:History", "?Toolbar:Help",
};

}  // namespace

std::string_view ToolbarLabel(ToolbarAction action) { return kLabels[static_cast<size_t>(action)]; }

void ToolbarClass::Init(Window& window) {
  window_ = &window;
  buttons_.clear();
  targets_.clear();
  current_ = nullptr;
  for (size_t i = 0; i < kToolbarActionCount; ++i)
    if (const Control* c = window.Find(kLabels[i]))
      buttons_.emplace_back(c->id(), static_cast<ToolbarAction>(i));
}

void ToolbarClass::AddButton(ToolbarAction action, int button) { buttons_.emplace_back(button, action); }

ToolbarTarget& ToolbarClass::AddTarget(int control) {
  // Each target has its own allocation, so growth of the vector moves no target and current_ stays
  // valid.
  targets_.push_back(std::make_unique<ToolbarTarget>(control));
  if (!current_) current_ = targets_.back().get();
  return *targets_.back();
}

bool ToolbarClass::SetTarget(int control) {
  for (const auto& t : targets_)
    if (t->control() == control) {
      if (current_ != t.get()) {
        current_ = t.get();
        DisplayButtons();
      }
      return true;
    }
  return false;
}

ToolbarTarget* ToolbarClass::target() { return current_; }

int ToolbarClass::EventOf(ToolbarAction action) const {
  switch (action) {
    case ToolbarAction::kTop:
      return event::kScrollTop;
    case ToolbarAction::kBottom:
      return event::kScrollBottom;
    case ToolbarAction::kPageUp:
      return event::kPageUp;
    case ToolbarAction::kPageDown:
      return event::kPageDown;
    case ToolbarAction::kUp:
      return event::kScrollUp;
    case ToolbarAction::kDown:
      return event::kScrollDown;
    case ToolbarAction::kLocate:
      return event::kLocate;
    default:
      // 0 marks an action without a scroll event, such as insert. CanAct then refuses it unless
      // the target has a button for it.
      return 0;
  }
}

bool ToolbarClass::CanAct(ToolbarAction action) const {
  if (!window_ || !current_) return false;
  // The target's own button goes first and its state alone decides, even when the list could take
  // the move.
  if (int button = current_->Button(action)) {
    const Control* c = window_->Get(button);
    return c && window_->Usable(*c);
  }
  if (!current_->is_list() || EventOf(action) == 0) return false;
  const Control* list = window_->Get(current_->control());
  return list && window_->Usable(*list);
}

bool ToolbarClass::Act(ToolbarAction action) {
  if (!CanAct(action)) return false;
  if (int button = current_->Button(action))
    window_->Post(event::kAccepted, button);
  else
    window_->Post(EventOf(action), current_->control());
  return true;
}

void ToolbarClass::DisplayButtons() {
  if (!window_) return;
  for (const auto& [button, action] : buttons_)
    if (Control* c = window_->Get(button)) c->SetDisabled(!CanAct(action));
  window_->MarkChanged();
}

int ToolbarClass::TakeEvent(const Event& e) {
  if (!window_ || e.control == 0 || !event::IsFieldEvent(e.id)) return kLevelBenign;
  if (e.id == event::kAccepted) {
    for (const auto& [button, action] : buttons_)
      if (button == e.control) {
        Act(action);
        // The press is answered here even when Act refuses it, so the window never handles a
        // toolbar button itself.
        return kLevelNotify;
      }
  }
  // A control that belongs to no target leaves current_ as it is, so an event of some other entry
  // does not lose the list.
  if (!current_ || current_->control() != e.control) SetTarget(e.control);
  return kLevelBenign;
}

}  // namespace koru

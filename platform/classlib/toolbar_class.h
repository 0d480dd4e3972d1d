// The toolbar: its buttons ask for the standard actions (insert, change,
// delete, select, the list moves, history, help) and the toolbar routes each
// to the window's current target, a browse's list or a form, by posting the
// matching event: a scroll event to the list, or an accepted event to the
// target's own button for the action. A target button that is hidden or
// disabled (no right, security) takes no action from the toolbar either.
#pragma once

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/classlib/window_manager.h"

namespace koru {

enum class ToolbarAction {
  kInsert,
  kChange,
  kDelete,
  kSelect,
  kTop,
  kBottom,
  kPageUp,
  kPageDown,
  kUp,
  kDown,
  kLocate,
  kHistory,
  kHelp,
};
inline constexpr size_t kToolbarActionCount = 13;

// The label of the toolbar's standard button for an action ("?Toolbar:Insert").
std::string_view ToolbarLabel(ToolbarAction action);

// What the toolbar acts on: a list (the moves become its scroll events) and
// the buttons that carry out the other actions.
class ToolbarTarget {
 public:
  explicit ToolbarTarget(int control) : control_(control) {}
  // The list control; for a form, the control that identifies it.
  int control() const { return control_; }
  bool is_list() const { return list_; }
  void SetList(bool list) { list_ = list; }
  // The target's button that carries out `action`; 0 for none. A button
  // given for a move is pressed in place of the list's scroll event.
  void SetButton(ToolbarAction action, int button) { buttons_[static_cast<size_t>(action)] = button; }
  int Button(ToolbarAction action) const { return buttons_[static_cast<size_t>(action)]; }

 private:
  int control_;
  bool list_ = true;
  std::array<int, kToolbarActionCount> buttons_{};
};

class ToolbarClass : public WindowComponent {
 public:
  // Takes the window's standard toolbar buttons, found by their labels.
  void Init(Window& window);
  // Another button of the window that asks for `action`.
  void AddButton(ToolbarAction action, int button);
  // A list target (a form: SetList(false) on the answer); the first target
  // added becomes the current one. The reference stays valid.
  ToolbarTarget& AddTarget(int control);
  // Makes the target of `control` the current one; false when there is none.
  bool SetTarget(int control);
  ToolbarTarget* target();

  // Whether the current target can carry out `action` now.
  bool CanAct(ToolbarAction action) const;
  // Posts the action's event to the current target; false when it cannot.
  bool Act(ToolbarAction action);
  // Enables the toolbar's buttons whose action the current target can take.
  void DisplayButtons();

  // A toolbar button accepted: the action goes to the target and the
  // window's own handling is skipped. A field event of another target's
  // control makes that target the current one.
  int TakeEvent(const Event& e) override;
  void Reset(bool force) override { DisplayButtons(); }
  void Kill() override { window_ = nullptr; }

 private:
  int EventOf(ToolbarAction action) const;

  Window* window_ = nullptr;
  std::vector<std::pair<int, ToolbarAction>> buttons_;
  std::vector<std::unique_ptr<ToolbarTarget>> targets_;
  ToolbarTarget* current_ = nullptr;
};

}  // namespace koru

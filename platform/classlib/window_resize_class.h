// The window resizer: when the window is resized (event::kSized) it moves
// and sizes each control by its strategy, from the control's place and the
// window's size when the resizer first saw them, so repeated resizes never
// drift. Controls without a strategy of their own follow the window's.
#pragma once

#include <map>

#include "platform/classlib/window_manager.h"

namespace koru {

// The window-wide strategy given to Init.
enum ResizeStrategy : int {
  kResizeScale = 0,    // places and sizes scale with the window
  kResizeSpread = 1,   // controls spread out with the window, keeping their size
  kResizeSurface = 2,  // controls keep their place and size
};

// Where a control goes along one axis.
enum class PositionRule {
  kFixNear,    // keeps its distance from the left (top) edge
  kFixFar,     // keeps its distance from the right (bottom) edge
  kFixCenter,  // keeps its distance from the centre
  kSpread,     // its centre keeps its proportion of the window
};

// What a control's width (height) does.
enum class SizeRule {
  kLock,     // stays as it was
  kStretch,  // grows and shrinks by the window's change, keeping its far margin
  kScale,    // keeps its proportion of the window
};

struct ControlStrategy {
  PositionRule x = PositionRule::kFixNear, y = PositionRule::kFixNear;
  SizeRule width = SizeRule::kLock, height = SizeRule::kLock;
};

class WindowResizeClass : public WindowComponent {
 public:
  // `minimum` / `maximum`: the window is kept no smaller / no larger than
  // its size now.
  void Init(Window& window, int strategy = kResizeScale, bool minimum = false, bool maximum = false);
  // Controls inside a group, sheet or tab without a strategy of their own
  // keep their place inside it and move with it.
  void SetParentDefaults() { parent_defaults_ = true; }
  void SetStrategy(int control, ControlStrategy strategy) { strategies_[control] = strategy; }
  void SetStrategy(int control, PositionRule x, PositionRule y, SizeRule width, SizeRule height) {
    SetStrategy(control, ControlStrategy{x, y, width, height});
  }
  // The strategy that `control` follows.
  ControlStrategy StrategyOf(int control) const;

  // Places every control for the window's present size.
  void Resize();
  int TakeEvent(const Event& e) override;
  void Kill() override { window_ = nullptr; }

 private:
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
  };
  struct Origin {
    Rect rect;
    int window_width = 0, window_height = 0;
  };
  const Origin& OriginOf(const Control& control);
  Rect Place(const Control& control, std::map<int, Rect>& placed);

  Window* window_ = nullptr;
  int strategy_ = kResizeScale;
  bool minimum_ = false, maximum_ = false;
  bool parent_defaults_ = false;
  int initial_width_ = 0, initial_height_ = 0;
  std::map<int, ControlStrategy> strategies_;
  std::map<int, Origin> origins_;
};

}  // namespace koru

/*
 * Moves and sizes controls when the window changes size. Each place is worked out from the
 * original recorded in origins_, not from the present one, so rounding does not add up over many
 * resizes. Resize limits the window's size and calls Place for each control; Place follows the
 * control's container or its strategy, and Axis does the arithmetic for one direction. Init has to
 * come first, since it sets the window and records the originals.
 */
#include "platform/classlib/window_resize_class.h"

#include <algorithm>
#include <cmath>

namespace koru {

namespace {

int Round(double v) { return static_cast<int>(std::lround(v)); }

// The new place and size along one axis, from the original ones and the
// window's original and present extent.
std::pair<int, int> Axis(int pos, int size, int original, int now, PositionRule place, SizeRule rule) {
  // Without an original extent there is no ratio, so the control stays as it was.
  if (original <= 0) return {pos, size};
  const int change = now - original;
  const double ratio = static_cast<double>(now) / original;
  int new_size = size;
  switch (rule) {
    case SizeRule::kLock:
      break;
    case SizeRule::kStretch:
      // For a window going from 800 to 1000, a size of 100 becomes 300 when stretched and 125 when
      // scaled.
      new_size = std::max(0, size + change);
      break;
    case SizeRule::kScale:
      new_size = std::max(0, Round(size * ratio));
      break;
  }
  int new_pos = pos;
  switch (place) {
    case PositionRule::kFixNear:
      break;
    case PositionRule::kFixFar:
      // Keeps the gap to the far edge. From 800 to 1000, a locked control at 700 with size 50
      // moves to 900, still 50 from the edge.
      new_pos = pos + change + size - new_size;
      break;
    case PositionRule::kFixCenter:
      // Keeps the distance between the control's centre and the window's centre. From 800 to 1000,
      // a locked size of 100 moves from 350 to 450.
      new_pos = Round(pos + change / 2.0 + (size - new_size) / 2.0);
      break;
    case PositionRule::kSpread:
      // Scales the control's centre. From 800 to 1000, position 100 with size 100 has its centre
      // at 150, which becomes 187.5; the locked size then starts at 138.
      new_pos = Round((pos + size / 2.0) * ratio - new_size / 2.0);
      break;
  }
  return {new_pos, new_size};
}

}  // namespace

void WindowResizeClass::Init(Window& window, int strategy, bool minimum, bool maximum) {
  window_ = &window;
  strategy_ = strategy;
  minimum_ = minimum;
  maximum_ = maximum;
  initial_width_ = window.width;
  initial_height_ = window.height;
  origins_.clear();
  for (const auto& c : window.controls()) OriginOf(*c);
}

const WindowResizeClass::Origin& WindowResizeClass::OriginOf(const Control& control) {
  // An origin once recorded is not refreshed, so a place that other code gives the control later
  // is overwritten by the next Resize.
  auto it = origins_.find(control.id());
  if (it == origins_.end()) {
    // A control added after Init is taken as placed for the present size.
    Origin o{{control.x, control.y, control.width, control.height}, window_->width, window_->height};
    if (o.window_width == 0) o.window_width = initial_width_;
    if (o.window_height == 0) o.window_height = initial_height_;
    it = origins_.emplace(control.id(), o).first;
  }
  return it->second;
}

ControlStrategy WindowResizeClass::StrategyOf(int control) const {
  // A strategy set for the control itself goes before the window's. Any window strategy not named
  // below scales both place and size.
  if (auto it = strategies_.find(control); it != strategies_.end()) return it->second;
  switch (strategy_) {
    case kResizeSpread:
      return {PositionRule::kSpread, PositionRule::kSpread, SizeRule::kLock, SizeRule::kLock};
    case kResizeSurface:
      return {};
    default:
      return {PositionRule::kSpread, PositionRule::kSpread, SizeRule::kScale, SizeRule::kScale};
  }
}

WindowResizeClass::Rect WindowResizeClass::Place(const Control& control, std::map<int, Rect>& placed) {
  // Results are kept for one Resize, so a container is worked out once however many controls it
  // holds.
  if (auto it = placed.find(control.id()); it != placed.end()) return it->second;
  const Origin origin = OriginOf(control);
  placed[control.id()] = origin.rect;  // a container chain that loops ends here
  Rect out;
  const Control* parent = control.parent() ? window_->Get(control.parent()) : nullptr;
  if (parent_defaults_ && parent && !strategies_.count(control.id()) && parent->id() != control.id()) {
    // Inside its container: keeps its offset, scaled with the container
    // when the window's strategy scales sizes.
    const Rect before = OriginOf(*parent).rect;
    // When scaling, a container going from x 100, width 200 to x 125, width 250 takes a child from
    // x 140, width 40 to x 175, width 50. Otherwise the child keeps its offset of 40 and its
    // width, and lands at x 165.
    const Rect after = Place(*parent, placed);
    const bool scale = strategy_ == kResizeScale;
    const double rx = scale && before.width > 0 ? static_cast<double>(after.width) / before.width : 1.0;
    const double ry = scale && before.height > 0 ? static_cast<double>(after.height) / before.height : 1.0;
    out.x = after.x + Round((origin.rect.x - before.x) * rx);
    out.y = after.y + Round((origin.rect.y - before.y) * ry);
    out.width = Round(origin.rect.width * rx);
    out.height = Round(origin.rect.height * ry);
  } else {
    const ControlStrategy s = StrategyOf(control.id());
    std::tie(out.x, out.width) =
        Axis(origin.rect.x, origin.rect.width, origin.window_width, window_->width, s.x, s.width);
    std::tie(out.y, out.height) =
        Axis(origin.rect.y, origin.rect.height, origin.window_height, window_->height, s.y, s.height);
  }
  placed[control.id()] = out;
  return out;
}

void WindowResizeClass::Resize() {
  if (!window_) return;
  // The limits come before any placing because Place reads the window's size. With both set, the
  // window goes back to its initial size.
  if (minimum_) {
    window_->width = std::max(window_->width, initial_width_);
    window_->height = std::max(window_->height, initial_height_);
  }
  if (maximum_) {
    window_->width = std::min(window_->width, initial_width_);
    window_->height = std::min(window_->height, initial_height_);
  }
  std::map<int, Rect> placed;
  for (const auto& c : window_->controls()) {
    // The container is worked out on demand, so controls may come in any order.
    Rect r = Place(*c, placed);
    c->x = r.x;
    c->y = r.y;
    c->width = r.width;
    c->height = r.height;
  }
  window_->MarkChanged();
}

int WindowResizeClass::TakeEvent(const Event& e) {
  if (e.id == event::kSized) Resize();
  return kLevelBenign;
}

}  // namespace koru

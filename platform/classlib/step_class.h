// Step classes: where a value lies between the first and the last value of a
// list's order, as a scroll bar position from 0 to 100. A browse gives its
// step the values of the order's first free key component.
#pragma once

#include <string>

#include "platform/runtime/value.h"

namespace koru {

namespace prop {
// The list's vertical scroll bar position (0 to 100) that a browse with a
// step object sets after every move.
inline constexpr int kVScrollPos = 0x7D1C;
}  // namespace prop

class StepClass {
 public:
  virtual ~StepClass() = default;
  // The values of the first and the last row of the order.
  virtual void SetLimit(const Value& low, const Value& high) = 0;
  // 0 at the low limit, 100 at the high one; values outside are clamped.
  virtual int GetPercentile(const Value& value) const = 0;
};

// Numeric orders (codes, numbers, dates as day numbers): linear between the limits.
class StepLongClass final : public StepClass {
 public:
  void SetLimit(const Value& low, const Value& high) override;
  int GetPercentile(const Value& value) const override;

 private:
  double low_ = 0;
  double high_ = 0;
};

// Text orders: the first characters, upper-cased, read as a base-256 number
// and placed linearly between the limits.
class StepStringClass final : public StepClass {
 public:
  void SetLimit(const Value& low, const Value& high) override;
  int GetPercentile(const Value& value) const override;

 private:
  static double Weight(const std::string& text);
  double low_ = 0;
  double high_ = 0;
};

}  // namespace koru

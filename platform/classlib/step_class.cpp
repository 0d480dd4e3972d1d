/*
 * Places a value between two limits as a rounded percentage. SetLimit turns the limits into
 * numbers that GetPercentile measures against; until it is called both are 0 and every value gives
 * 0.
 */
#include "platform/classlib/step_class.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace koru {
namespace {

int Place(double low, double high, double v) {
  // Equal or reversed limits give 0, which also avoids dividing by zero.
  if (high <= low) return 0;
  double p = (v - low) / (high - low) * 100.0;
  return static_cast<int>(std::lround(std::clamp(p, 0.0, 100.0)));
}

}  // namespace

void StepLongClass::SetLimit(const Value& low, const Value& high) {
  low_ = ValueToNumber(low);
  high_ = ValueToNumber(high);
}

int StepLongClass::GetPercentile(const Value& value) const {
  return Place(low_, high_, ValueToNumber(value));
}

double StepStringClass::Weight(const std::string& text) {
  double w = 0, scale = 1;
  // Missing characters count as 0, so "B" weighs 66/256. Texts that differ only after the fourth
  // character weigh the same.
  for (size_t i = 0; i < 4; ++i) {
    scale /= 256.0;
    unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
    w += static_cast<double>(std::toupper(c)) * scale;
  }
  return w;
}

void StepStringClass::SetLimit(const Value& low, const Value& high) {
  low_ = Weight(ValueToText(low));
  high_ = Weight(ValueToText(high));
}

int StepStringClass::GetPercentile(const Value& value) const {
  return Place(low_, high_, Weight(ValueToText(value)));
}

}  // namespace koru

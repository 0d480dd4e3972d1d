/*
 * Keeps a number as a whole count of units, so 12.50 at scale 2 is the count 1250. Doubles enter
 * through RoundHalfAway and a range check, while text is read digit by digit and never passes
 * through a double. Parse, Rescaled and the comparison form their products in 128 bits, where they
 * cannot overflow. The Decimal constructor clamps the scale, and the conversions rely on that
 * before they call Pow10.
 */
#include "platform/runtime/decimal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace koru {
namespace {

using Wide = __int128;

// 10^n for n of 0 to 38, the reach of the wide integer.
Wide Pow10(int n) {
  Wide p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

constexpr Wide kMaxUnits = std::numeric_limits<int64_t>::max();
constexpr Wide kMinUnits = std::numeric_limits<int64_t>::min();

int64_t Saturated(Wide v) {
  return static_cast<int64_t>(v > kMaxUnits ? kMaxUnits : v < kMinUnits ? kMinUnits : v);
}

}  // namespace

double RoundHalfAway(double value, double step) {
  if (step <= 0) return value;
  // Work on the quotient with a tiny bias so that values such as 2.675, which
  // are stored a hair below the half, still round the way a clerk expects.
  double q = value / step;
  double bias = std::nextafter(std::fabs(q), INFINITY) - std::fabs(q);
  // Rounding the magnitude and restoring the sign afterwards treats both signs alike: -2.5 with
  // step 1 gives 3, then -3.
  double r = std::floor(std::fabs(q) + 0.5 + 4 * bias);
  r = std::copysign(r, q) * step;
  // Snap to the step's own decimals so that 0.1 steps give clean values.
  if (step < 1) {
    // A step of 0.01 gives inv 100, so 268 steps become 268 / 100. A step of 0.03 has no whole
    // inverse, fails the test and keeps the plain product.
    double inv = std::round(1.0 / step);
    if (std::fabs(inv * step - 1.0) < 1e-12) r = std::round(r * inv) / inv;
  }
  return r == 0 ? 0.0 : r;
}

std::optional<Decimal> Decimal::FromDoubleChecked(double value, int scale) {
  Decimal shape(0, scale);
  double scaled = RoundHalfAway(value * static_cast<double>(Pow10(shape.scale_)), 1.0);
  // 2^63 is exactly representable; every double below it converts.
  constexpr double kLimit = 9223372036854775808.0;
  if (!std::isfinite(scaled) || scaled >= kLimit || scaled < -kLimit) return std::nullopt;
  return Decimal(static_cast<int64_t>(scaled), shape.scale_);
}

Decimal Decimal::FromDouble(double value, int scale) {
  if (auto d = FromDoubleChecked(value, scale)) return *d;
  // The test is on the caller's value, because RoundHalfAway turns an infinity into NaN and an
  // infinity must still saturate.
  if (std::isnan(value)) return Decimal(0, scale);
  return Decimal(value < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max(),
                 scale);
}

std::optional<Decimal> Decimal::Parse(std::string_view text, int scale) {
  scale = Decimal(0, scale).scale_;
  size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  while (n > i && text[n - 1] == ' ') --n;
  bool negative = false;
  if (i < n && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Whole digits beyond what 64-bit units hold make the text too wide; the
  // wide integer keeps the count exact until then.
  Wide whole = 0, frac = 0;
  int frac_digits = 0;
  bool any = false, point = false, round_up = false, too_wide = false;
  for (; i < n; ++i) {
    char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    any = true;
    if (!point) {
      if (!too_wide) whole = whole * 10 + (c - '0');
      if (whole > kMaxUnits) too_wide = true;
    } else if (frac_digits < scale) {
      frac = frac * 10 + (c - '0');
      ++frac_digits;
    } else if (frac_digits == scale) {
      // The first digit past the scale decides the rounding; later ones are only checked to be
      // digits. At scale 2, "1.2349" gives 123 units and "1.235" gives 124.
      round_up = c >= '5';
      ++frac_digits;
    }
  }
  if (!any || too_wide) return std::nullopt;
  while (frac_digits < scale) {
    frac *= 10;
    ++frac_digits;
  }
  // A carry needs no special step: "0.999" at scale 2 is 0 + 99 + 1 = 100 units. The sign follows
  // afterwards, so negative halves also move away from zero.
  Wide units = whole * Pow10(scale) + frac + (round_up ? 1 : 0);
  if (negative) units = -units;
  if (units > kMaxUnits || units < kMinUnits) return std::nullopt;
  return Decimal(static_cast<int64_t>(units), scale);
}

double Decimal::ToDouble() const { return static_cast<double>(units_) / static_cast<double>(Pow10(scale_)); }

std::string Decimal::ToText() const {
  auto p = static_cast<uint64_t>(Pow10(scale_));
  // Adding 1 before negating keeps the lowest 64-bit count from overflowing.
  uint64_t mag = units_ < 0 ? static_cast<uint64_t>(-(units_ + 1)) + 1 : static_cast<uint64_t>(units_);
  std::string out = units_ < 0 ? "-" : "";
  out += std::to_string(mag / p);
  if (scale_ > 0) {
    std::string frac = std::to_string(mag % p);
    out += '.';
    out += std::string(static_cast<size_t>(scale_) - frac.size(), '0') + frac;
  }
  return out;
}

Decimal Decimal::Rescaled(int scale) const {
  Decimal shape(0, scale);
  if (shape.scale_ == scale_) return *this;
  if (shape.scale_ > scale_)
    return Decimal(Saturated(Wide{units_} * Pow10(shape.scale_ - scale_)), shape.scale_);
  Wide p = Pow10(scale_ - shape.scale_);
  Wide q = units_ / p, r = units_ % p;
  // The division truncates towards zero and r has the sign of the units: -125 with p = 10 gives q
  // = -12, r = -5, then -13. The direction comes from units_ because q may be 0.
  if ((r < 0 ? -r : r) * 2 >= p) q += units_ < 0 ? -1 : 1;
  return Decimal(Saturated(q), shape.scale_);
}

bool Decimal::FitsPrecision(int precision) const {
  // A precision outside 1 to 38 means no digit limit.
  if (precision <= 0 || precision > 38) return true;
  Wide limit = Pow10(precision);
  return Wide{units_} < limit && Wide{units_} > -limit;
}

bool operator==(const Decimal& a, const Decimal& b) {
  int scale = std::max(a.scale_, b.scale_);
  return Wide{a.units_} * Pow10(scale - a.scale_) == Wide{b.units_} * Pow10(scale - b.scale_);
}

}  // namespace koru

// Fixed-point decimal of DECIMAL(p,s): an integer count of 10^-s units, the
// scale 0 to 18. Arithmetic that leaves the scale rounds halves away from
// zero; no conversion overflows: the checked ones answer nullopt, the others
// saturate at the largest count of units.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace koru {

class Decimal {
 public:
  Decimal() = default;
  static constexpr int kMaxScale = 18;
  Decimal(int64_t units, int scale)
      : units_(units),
        scale_(scale < 0           ? 0
               : scale > kMaxScale ? kMaxScale
                                   : scale) {}

  // The nearest value of the given scale, halves away from zero; nullopt
  // when the value is not finite or its units do not fit 64 bits.
  static std::optional<Decimal> FromDoubleChecked(double value, int scale);
  // The same, with NaN as 0 and values out of range saturated.
  static Decimal FromDouble(double value, int scale);
  // Parses "-123.45" (blanks around are allowed); nullopt when malformed or
  // when its units do not fit 64 bits.
  static std::optional<Decimal> Parse(std::string_view text, int scale);

  int64_t units() const { return units_; }
  int scale() const { return scale_; }
  double ToDouble() const;
  // Plain text with exactly scale() decimals, "-" for negatives: "-12.50".
  std::string ToText() const;
  // Saturates when the units at the finer scale do not fit 64 bits.
  Decimal Rescaled(int scale) const;
  // Whether it has at most `precision` digits in all, as DECIMAL(p,s) holds.
  bool FitsPrecision(int precision) const;

  friend bool operator==(const Decimal& a, const Decimal& b);

 private:
  int64_t units_ = 0;
  int scale_ = 0;
};

// Rounds to the nearest multiple of `step` (0.01, 1, 10, 100 ...), halves away
// from zero, as the run-time's ROUND does.
double RoundHalfAway(double value, double step);

}  // namespace koru

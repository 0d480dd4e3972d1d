// Fixed-point decimal of DECIMAL(p,s): an integer count of 10^-s units.
// Arithmetic that leaves the scale rounds halves away from zero.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace koru {

class Decimal {
 public:
  Decimal() = default;
  Decimal(int64_t units, int scale) : units_(units), scale_(scale) {}

  // The nearest value of the given scale, halves away from zero.
  static Decimal FromDouble(double value, int scale);
  // Parses "-123.45" (blanks around are allowed); nullopt when malformed.
  static std::optional<Decimal> Parse(std::string_view text, int scale);

  int64_t units() const { return units_; }
  int scale() const { return scale_; }
  double ToDouble() const;
  // Plain text with exactly scale() decimals, "-" for negatives: "-12.50".
  std::string ToText() const;
  Decimal Rescaled(int scale) const;

  friend bool operator==(const Decimal& a, const Decimal& b) {
    return a.Rescaled(6).units_ == b.Rescaled(6).units_;
  }

 private:
  int64_t units_ = 0;
  int scale_ = 0;
};

// Rounds to the nearest multiple of `step` (0.01, 1, 10, 100 ...), halves away
// from zero, as the run-time's ROUND does.
double RoundHalfAway(double value, double step);

}  // namespace koru

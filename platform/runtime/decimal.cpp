#include "platform/runtime/decimal.h"

#include <cmath>
#include <cstdlib>

namespace koru {
namespace {

int64_t Pow10(int n) {
  int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

}  // namespace

double RoundHalfAway(double value, double step) {
  if (step <= 0) return value;
  // Work on the quotient with a tiny bias so that values such as 2.675, which
  // are stored a hair below the half, still round the way a clerk expects.
  double q = value / step;
  double bias = std::nextafter(std::fabs(q), INFINITY) - std::fabs(q);
  double r = std::floor(std::fabs(q) + 0.5 + 4 * bias);
  r = std::copysign(r, q) * step;
  // Snap to the step's own decimals so that 0.1 steps give clean values.
  if (step < 1) {
    double inv = std::round(1.0 / step);
    if (std::fabs(inv * step - 1.0) < 1e-12) r = std::round(r * inv) / inv;
  }
  return r == 0 ? 0.0 : r;
}

Decimal Decimal::FromDouble(double value, int scale) {
  double scaled = RoundHalfAway(value * static_cast<double>(Pow10(scale)), 1.0);
  return Decimal(static_cast<int64_t>(scaled), scale);
}

std::optional<Decimal> Decimal::Parse(std::string_view text, int scale) {
  size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  while (n > i && text[n - 1] == ' ') --n;
  bool negative = false;
  if (i < n && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t whole = 0, frac = 0;
  int frac_digits = 0;
  bool any = false, point = false, round_up = false;
  for (; i < n; ++i) {
    char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    any = true;
    if (!point) {
      whole = whole * 10 + (c - '0');
    } else if (frac_digits < scale) {
      frac = frac * 10 + (c - '0');
      ++frac_digits;
    } else if (frac_digits == scale) {
      round_up = c >= '5';
      ++frac_digits;
    }
  }
  if (!any) return std::nullopt;
  while (frac_digits < scale) {
    frac *= 10;
    ++frac_digits;
  }
  int64_t units = whole * Pow10(scale) + frac + (round_up ? 1 : 0);
  return Decimal(negative ? -units : units, scale);
}

double Decimal::ToDouble() const { return static_cast<double>(units_) / static_cast<double>(Pow10(scale_)); }

std::string Decimal::ToText() const {
  int64_t p = Pow10(scale_);
  uint64_t mag = units_ < 0 ? static_cast<uint64_t>(-(units_ + 1)) + 1 : static_cast<uint64_t>(units_);
  std::string out = units_ < 0 ? "-" : "";
  out += std::to_string(mag / static_cast<uint64_t>(p));
  if (scale_ > 0) {
    std::string frac = std::to_string(mag % static_cast<uint64_t>(p));
    out += '.';
    out += std::string(static_cast<size_t>(scale_) - frac.size(), '0') + frac;
  }
  return out;
}

Decimal Decimal::Rescaled(int scale) const {
  if (scale == scale_) return *this;
  if (scale > scale_) return Decimal(units_ * Pow10(scale - scale_), scale);
  int64_t p = Pow10(scale_ - scale);
  int64_t q = units_ / p, r = units_ % p;
  if (std::llabs(r) * 2 >= p) q += units_ < 0 ? -1 : 1;
  return Decimal(q, scale);
}

}  // namespace koru

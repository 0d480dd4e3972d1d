/*
 * Turns the loosely typed scalar into text or a number by testing each alternative in turn; NULL
 * falls through to the last return.
 */
#include "platform/runtime/value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace koru {

std::string ValueToText(const Value& v) {
  if (auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&v)) {
    // 3.0 prints as "3". The bound keeps the cast within int64_t, and infinity fails it.
    if (*d == std::floor(*d) && std::fabs(*d) < 1e15) return std::to_string(static_cast<int64_t>(*d));
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", *d);
    // Use 17 digits only when 15 do not read back exactly.
    if (std::strtod(buf, nullptr) != *d) std::snprintf(buf, sizeof buf, "%.17g", *d);
    return buf;
  }
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return "";
}

double ValueToNumber(const Value& v) {
  if (auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* s = std::get_if<std::string>(&v)) {
    const char* p = s->c_str();
    while (*p == ' ') ++p;
    char* end = nullptr;
    double d = std::strtod(p, &end);
    // `end` equals `p` when nothing was parsed; otherwise the leading number counts, so "12 kg"
    // gives 12.
    return end == p ? 0.0 : d;
  }
  return 0.0;
}

}  // namespace koru

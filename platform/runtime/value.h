// A loosely typed scalar: what a field holds when it crosses to SQL, a queue
// snapshot or a by-name access. The empty alternative stands for NULL.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace koru {

using Value = std::variant<std::monostate, int64_t, double, std::string>;

inline bool IsNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

// The value as text: integers in decimal, reals with up to 17 significant
// digits and no exponent for ordinary magnitudes, NULL as "".
std::string ValueToText(const Value& v);

// The value as a number: text is parsed leniently (leading blanks, a sign,
// digits and one decimal point); anything unparsable is 0.
double ValueToNumber(const Value& v);

}  // namespace koru

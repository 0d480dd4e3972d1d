// The run-time's display pictures: Format turns a value into the text a
// picture describes and Deformat reads such text back. One formatter serves
// every display, file and log line.
//
//   @s<n>   text, left-aligned, padded or cut to n characters
//   @n      numbers: @n[currency][sign][fill]size[grouping][places][sign][currency][b]
//             currency '$' or ~text~; sign '-' (leading minus), '(' with ')'
//             or a trailing '-'; fill '0' (zeros), '_' (blanks) or '*';
//             grouping ',' (default), '.', '-' or '_' (blank); places '.'
//             (period), '`' (comma) or 'v' (no symbol) and the decimals;
//             'b' blank when zero. Right-aligned in `size`; a row of '#'
//             when it does not fit. Negatives always show their sign.
//   @d1..17 dates (day numbers), @t1..6 times; a trailing '.', '-', '_' or '`'
//             replaces the '/' (':' for times) by a period, hyphen, blank or
//             comma. Day 0 and time 0 format as blanks.
//
// Pictures are case-insensitive, the leading '@' may be omitted ("n-15.4b"),
// and a list-format suffix after a second '@' ("@s20@56R") is ignored. An
// empty or unknown picture gives the value's plain text.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/decimal.h"
#include "platform/runtime/value.h"

namespace koru {

class Field;

std::string Format(const Value& value, std::string_view picture);
std::string Format(double value, std::string_view picture);
std::string Format(const Decimal& value, std::string_view picture);
std::string Format(std::string_view text, std::string_view picture);
std::string Format(const std::string& text, std::string_view picture);
std::string Format(const char* text, std::string_view picture);
template <std::integral Int>
std::string Format(Int value, std::string_view picture) {
  return Format(Value{static_cast<int64_t>(value)}, picture);
}

// The field's value through the picture; a DECIMAL keeps all its digits.
std::string FormatField(const Field& field, std::string_view picture);

// Reads text written with `picture`: numbers come back as int64_t when the
// picture has no decimals and the text no fraction, else as double; dates and
// times as their day number and time (0 for blank text); @s and plain
// pictures return the text. nullopt when the text does not fit the picture.
std::optional<Value> Deformat(std::string_view text, std::string_view picture);

}  // namespace koru

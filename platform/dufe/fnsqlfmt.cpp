/*
 * Turns text, numbers and record fields into pieces of SQL text. The field overload chooses the
 * form by field type and passes text on to TextLiteral, which trims, quotes or refuses it.
 */
#include "platform/dufe/fnsqlfmt.h"

#include "platform/runtime/dates.h"
#include "platform/runtime/strings.h"

namespace koru {

std::optional<std::string> TextLiteral(std::string_view text) {
  // Text made only of blanks finds no last character, so it becomes an empty view and the result
  // is ''.
  size_t end = text.find_last_not_of(' ');
  text = end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
  if (text.find('\0') != std::string_view::npos || !IsValidUtf8(text)) return std::nullopt;
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  for (char c : text) {
    // A quote is written twice so that it stays inside the literal: O'NEIL becomes 'O''NEIL'.
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}

std::string FNSQLFMT(std::string_view text) {
  auto literal = TextLiteral(text);
  return literal ? *literal : "NULL";
}

std::string FNSQLFMT(double number) { return ValueToText(Value{number}); }

std::string FNSQLFMT(const Field& field) {
  switch (field.type()) {
    case FieldType::kCString:
    case FieldType::kString:
      return FNSQLFMT(field.Text());
    case FieldType::kDate: {
      int32_t day = static_cast<int32_t>(field.Number());
      return day == 0 ? "NULL" : "'" + IsoDate(day) + "'";
    }
    case FieldType::kTime: {
      int32_t time = static_cast<int32_t>(field.Number());
      // A time of 0 is written as NULL, like day 0 above.
      return time == 0 ? "NULL" : "'" + IsoTime(time) + "'";
    }
    case FieldType::kDecimal:
      return field.Text();
    default:
      // A value in the first alternative of Value is written as 0 rather than converted.
      return ValueToText(field.ToValue().index() == 0 ? Value{int64_t{0}} : field.ToValue());
  }
}

std::string DriverConcatOperator(Engine) { return "||"; }

}  // namespace koru

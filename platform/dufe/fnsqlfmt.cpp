#include "platform/dufe/fnsqlfmt.h"

#include "platform/runtime/dates.h"

namespace koru {
namespace {

bool ValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t extra;
    uint32_t cp;
    if (c < 0x80) {
      extra = 0;
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= s.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

std::optional<std::string> TextLiteral(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  text = end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
  if (text.find('\0') != std::string_view::npos || !ValidUtf8(text)) return std::nullopt;
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  for (char c : text) {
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
      return time == 0 ? "NULL" : "'" + IsoTime(time) + "'";
    }
    case FieldType::kDecimal:
      return field.Text();
    default:
      return ValueToText(field.ToValue().index() == 0 ? Value{int64_t{0}} : field.ToValue());
  }
}

std::string DriverConcatOperator(Engine) { return "||"; }

}  // namespace koru

// The SQL literal formatter: a value as a complete literal that callers join
// into statement text after a column and an operator. No value can leave its
// literal: quotes are doubled, and text that no literal can carry is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/field.h"
#include "platform/sql/connection.h"

namespace koru {

// 'text' with trailing blanks trimmed and quotes doubled; nullopt for text
// holding a NUL character or invalid UTF-8, which neither engine stores.
std::optional<std::string> TextLiteral(std::string_view text);

// FNSQLFMT of a text: its literal, or NULL (which equals nothing) when the
// text is refused.
std::string FNSQLFMT(std::string_view text);
// FNSQLFMT of a field: text fields as text literals, numbers as plain
// numbers, dates as 'YYYY-MM-DD' (NULL for no date).
std::string FNSQLFMT(const Field& field);
std::string FNSQLFMT(double number);

// The concatenation operator of the engine's SQL, the value of GLO:DRIVERPEGAR.
std::string DriverConcatOperator(Engine engine);

}  // namespace koru

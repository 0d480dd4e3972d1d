// OCHGCAMPO: plain text replacement, as the windows use it to turn a column
// written "TABLE.FIELD" into the field name "TABLE:FIELD".
#pragma once

#include <string>
#include <string_view>

namespace koru {

// `text` with every occurrence of `old_text` replaced by `new_text`, left to
// right, never rescanning what was put in. An empty `old_text` changes
// nothing. The result is only text: nothing in it is ever evaluated.
std::string OCHGCAMPO(std::string_view text, std::string_view old_text, std::string_view new_text);

}  // namespace koru

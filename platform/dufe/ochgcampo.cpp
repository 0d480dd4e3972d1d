/*
 * Copies the text piece by piece, putting the new text wherever the old one stood.
 */
#include "platform/dufe/ochgcampo.h"

namespace koru {

std::string OCHGCAMPO(std::string_view text, std::string_view old_text, std::string_view new_text) {
  // An empty search text would match without advancing, and the loop would never end.
  if (old_text.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  for (size_t at = text.find(old_text); at != std::string_view::npos; at = text.find(old_text, from)) {
    out.append(text, from, at - from);
    out.append(new_text);
    // Matches never overlap: replacing "aa" with "b" in "aaa" gives "ba".
    from = at + old_text.size();
  }
  out.append(text, from);
  return out;
}

}  // namespace koru

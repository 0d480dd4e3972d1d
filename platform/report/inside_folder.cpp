/*
 * Resolves both the folder and the name to canonical paths, then accepts the name only if its path
 * continues the folder's.
 */
#include "platform/report/inside_folder.h"

#include <algorithm>
#include <string>

namespace koru::report {

std::optional<std::filesystem::path> ResolveInFolder(const std::filesystem::path& folder,
                                                     std::string_view name) {
  std::string text(name);
  for (char& c : text)
    if (c == '\\') c = '/';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // Joining an absolute path to base would replace base altogether, so such names are refused
  // first.
  if (text.empty() || text.front() == '/' || (text.size() > 1 && text[1] == ':')) return std::nullopt;
  std::error_code ec;
  std::filesystem::path base = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec), ec);
  if (ec) return std::nullopt;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(base / text, ec);
  if (ec) return std::nullopt;
  // Comparing whole components keeps /data/report from passing as inside /data/rep; a name such as
  // "." that resolves to the folder itself is refused too.
  auto [b, r] = std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
  if (b != base.end() || r == resolved.end()) return std::nullopt;
  return resolved;
}

}  // namespace koru::report

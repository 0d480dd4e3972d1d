#include "platform/runtime/safe_path.h"

#include <algorithm>
#include <vector>

namespace koru {

namespace fs = std::filesystem;

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Whether `path` is `base` or lies under it, component by component.
bool Within(const fs::path& base, const fs::path& path) {
  auto [b, p] = std::mismatch(base.begin(), base.end(), path.begin(), path.end());
  return b == base.end();
}

}  // namespace

std::optional<PathInside> ResolveInside(const fs::path& folder, std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return std::nullopt;
  std::string text(name);
  std::replace(text.begin(), text.end(), '\\', '/');
  if (text.empty() || text.front() == '/') return std::nullopt;
  if (text.size() >= 2 && IsAsciiLetter(text[0]) && text[1] == ':') return std::nullopt;

  // The segments after "." and ".." are taken; a ".." above the folder refuses.
  std::vector<std::string> segments;
  size_t at = 0;
  while (at <= text.size()) {
    size_t slash = text.find('/', at);
    std::string segment = text.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    if (segment == "..") {
      if (segments.empty()) return std::nullopt;
      segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(std::move(segment));
    }
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  if (segments.empty()) return std::nullopt;

  fs::path relative;
  std::string shown;
  for (const std::string& segment : segments) {
    relative /= segment;
    shown += (shown.empty() ? "" : "/") + segment;
  }

  std::error_code ec;
  fs::path base = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  if (ec) return std::nullopt;
  fs::path resolved = fs::weakly_canonical(base / relative, ec);
  if (ec || !Within(base, resolved) || resolved == base) return std::nullopt;
  // A symlink whose target does not exist is not followed by the resolving
  // above, but opening it would create its target, wherever that is.
  if (fs::is_symlink(fs::symlink_status(resolved, ec))) return std::nullopt;
  return PathInside{std::move(resolved), std::move(shown)};
}

}  // namespace koru

// Resolving a file name that a clerk, a setting or a row gives inside the
// folder it belongs to (the clerk's output folder, the photo folder, the
// policy folder). Every such name goes through ResolveInside.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace koru {

// A name resolved inside its folder: the path to open, symlinks resolved,
// and the name as the clerk knows it ("/" between folders, relative to the
// folder), which is what may be shown.
struct PathInside {
  std::filesystem::path resolved;
  std::string shown;
};

// Resolves `name` inside `folder`; "\" separates folders as "/" does.
// Refused (nullopt): an empty name or one that names the folder itself, an
// absolute name, a drive letter, a NUL, a ".." that would leave the folder,
// and a path that a symlink takes out of it.
std::optional<PathInside> ResolveInside(const std::filesystem::path& folder, std::string_view name);

}  // namespace koru

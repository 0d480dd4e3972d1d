// Keeps a file name that a clerk or a setting gave inside its folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace koru::report {

// The path of `name` inside `folder`, "\" taken as a separator; nullopt for
// an empty name, an absolute one, a drive letter, or one that leaves the
// folder (through ".." or a symbolic link).
std::optional<std::filesystem::path> ResolveInFolder(const std::filesystem::path& folder,
                                                     std::string_view name);

}  // namespace koru::report

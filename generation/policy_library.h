// Loading and running a criteria policy: the shared object CODE.so of the
// policy folder, by a code of letters, digits and "_" only, so that no code
// can name a file outside the folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "frame/module.h"

namespace koru {

// Whether `code` may name a policy: not empty, [A-Za-z0-9_] only.
bool IsPolicyCode(std::string_view code);
// The policy's file name inside its folder: the code in capitals + ".so".
std::string PolicyFileName(std::string_view code);

enum class PolicyResult {
  kRan,
  kMissing,    // no such file in the folder
  kNotLoaded,  // the file is not a library the host can load
  kNoEntry,    // it lacks koru_policy_run
  kBadCode,    // the code cannot name a policy
};

// Loads `folder`/PolicyFileName(code) and runs its entry point on `thread`.
// `error` receives the loader's text of a library that fails to load.
PolicyResult RunPolicy(Module& module, ThreadContext& thread, const std::filesystem::path& folder,
                       std::string_view code, std::string* error);

}  // namespace koru

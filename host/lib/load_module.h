// Loads a module with the procedures of every subsystem registered: the
// frame's own and those of novelty capture.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "frame/module.h"

namespace koru {

std::unique_ptr<Module> LoadModule(std::unique_ptr<Screen> screen, std::string database,
                                   std::filesystem::path work_folder);

}  // namespace koru

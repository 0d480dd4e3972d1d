// Vepa:Nom2202, "Novedades segun Criterios": the launcher of a criteria
// generation for the hub's batch. It runs the general criteria window, or
// the batch's own policy library from the server's policy folder.
#pragma once

#include <string_view>

#include "frame/module.h"

namespace koru {

inline constexpr std::string_view kNom2202Procedure = "Vepa:Nom2202";
inline constexpr std::string_view kNom2202Concept = "?GLO:CONCEPTO";
inline constexpr std::string_view kNom2202Policy = "?GLO:POL_NV";
inline constexpr std::string_view kNom2202Dll = "?LOC:DLL";
inline constexpr std::string_view kNom2202Accept = "?OK";
inline constexpr std::string_view kNom2202Cancel = "?CLOSE";

void VepaNom2202(Module& module, ThreadContext& thread);

}  // namespace koru

// Vepa:WinNVNGen, "Grabación General de Novedades": the fast entry window in
// which the clerk records the novelties of the hub's payroll period one after
// another, in a form over the second novelty buffer A_NVN above the list of
// the form employee's novelties of the period. Opened by name without
// parameters on the hub's thread; GlobalResponse holds the window's answer.
#pragma once

#include <string_view>

#include "frame/module.h"
#include "platform/runtime/session.h"

namespace koru {

// The exported name, which is also the window's procedure key.
inline constexpr std::string_view kWinNvnGenProcedure = "Vepa:WinNVNGen";

void VepaWinNvnGen(Module& module, ThreadContext& thread);

}  // namespace koru

// Vepa:Mno220, the novelty hub: the window where the clerk fixes the payroll
// context (payroll type and class, year, month, period, batch and, with
// agreements, an agreement range) that every novelty procedure reads from the
// globals, and from which the novelty actions open on the hub's thread.
// Under the suite's web server it opens no window: its string parameter is
// the 66-character action record, and every message is a process-log line.
#pragma once

#include <string_view>

#include "frame/module.h"
#include "platform/runtime/session.h"

namespace koru {

// The exported name, and the procedure key with its own letter case.
inline constexpr std::string_view kHubProcedure = "Vepa:Mno220";
inline constexpr std::string_view kHubKey = "vepa:Mno220";

// Runs the hub on the calling thread. `parameter` is empty from a desktop;
// unattended it carries the action record. GlobalResponse holds the window's
// answer when it returns.
void VepaMno220(Module& module, ThreadContext& thread, std::string_view parameter);

}  // namespace koru

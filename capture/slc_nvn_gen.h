// Vepa:SlcNVNgen, "Consulta de Novedades": the read-only list of every
// novelty of the payroll period in the globals, whatever its batch, with the
// employee's name and the descriptions of its concept and batch, by employee,
// concept or batch, exportable. Opened by name without a request on the
// caller's thread; GlobalResponse is completed only when it was closed
// through its select button (the chosen novelty is then in the NVN buffer).
#pragma once

#include <string_view>

#include "frame/module.h"
#include "platform/runtime/session.h"

namespace koru {

// The exported name, and the procedure key with its own letter case.
inline constexpr std::string_view kSlcNvnGenProcedure = "Vepa:SlcNVNgen";
inline constexpr std::string_view kSlcNvnGenKey = "vepa:SlcNVNgen";

void VepaSlcNvnGen(Module& module, ThreadContext& thread);

}  // namespace koru

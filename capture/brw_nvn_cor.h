// Vepa:BrwNVNcor, the correction browse ("Correción de Novedades"): the
// employees of the hub's payroll (company and self-service rules applied)
// with the highlighted employee's photo, and below them every novelty of that
// employee in the hub's period, whatever its batch, which the novelty form
// changes and deletes; nothing is inserted here. The novelty list exports.
#pragma once

#include <string_view>

#include "capture/list_export.h"
#include "frame/module.h"

namespace koru {

// The exported name, which is also the procedure key, and the window title.
inline constexpr std::string_view kBrwNvnCorProcedure = "Vepa:BrwNVNcor";
inline constexpr std::string_view kBrwNvnCorTitle = "Correción de Novedades";

// Runs the browse on the calling thread (the hub's). GlobalResponse holds
// the window's answer when it returns.
void VepaBrwNVNcor(Module& module, ThreadContext& thread);
// The same with `exporter` in place of the shared exporter for "E&xportar".
void VepaBrwNVNcor(Module& module, ThreadContext& thread, const ListExporter& exporter);

}  // namespace koru

// Vepa:BrwNVN, the novelty browse by employee ("Grabación de Novedades"):
// the employees of the hub's payroll (company, self-service, agreement and
// settlement-batch rules applied) with the highlighted employee's photo, and
// below them that employee's novelties of the hub's period and batch, which
// the novelty form inserts, changes and deletes; the novelty list exports.
#pragma once

#include <string_view>

#include "capture/list_export.h"
#include "frame/module.h"

namespace koru {

// The exported name, which is also the procedure key, and the window title.
inline constexpr std::string_view kBrwNvnProcedure = "Vepa:BrwNVN";
inline constexpr std::string_view kBrwNvnTitle = "Grabación de Novedades";

// Runs the browse on the calling thread (the hub's). GlobalResponse holds
// the window's answer when it returns.
void VepaBrwNVN(Module& module, ThreadContext& thread);
// The same with `exporter` in place of the shared exporter for "E&xportar".
void VepaBrwNVN(Module& module, ThreadContext& thread, const ListExporter& exporter);

}  // namespace koru

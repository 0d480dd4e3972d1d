// Kapu:BrwCAD, "Agrupación de Conceptos": the concepts of the grouping in
// force (the clerk's user variable "Kotru:GrbAgr") with their percentages,
// edited in place within the clerk's rights. Opened with the select request
// it is also the concept lookup of the novelty browses: "&Selecccionar"
// leaves the highlighted row in the caller's CAD buffer.
#pragma once

#include <string>
#include <string_view>

#include "frame/module.h"

namespace koru {

// The exported name, which is also the procedure key, and the window title.
inline constexpr std::string_view kBrwCadProcedure = "Kapu:BrwCAD";
inline constexpr std::string_view kBrwCadTitle = "Agrupación de Conceptos";

// The recording grouping in force for the clerk: the user variable
// "Kotru:GrbAgr", created with its default "HEXT" when the clerk has none.
std::string RecordingGrouping(Module& module, Connection& conn, ErrorStatus& status);

// Runs the window on the calling thread; GlobalResponse holds its answer.
void KapuBrwCAD(Module& module, ThreadContext& thread);

}  // namespace koru

// Koru:SlcEMPn, "Consultar Empleados por Nomina Convenio": the selection list
// of the employees of the payroll in the context (only those still employed
// when the clerk may not see the others, only the clerk's company's when the
// list is by company, always within the clerk's self-service rules, and with
// agreements only those of the agreement handed over), in code, surname or
// document order, with the highlighted employee's photo, sortable headings,
// query by example and the export. Opened by name on the caller's thread;
// completed, the chosen employee is in the caller's EMP buffer; any other
// answer leaves the buffer as the caller left it.
#pragma once

#include <string_view>

#include "frame/module.h"

namespace koru {

// The exported name, which is also the procedure key.
inline constexpr std::string_view kSlcEmpNProcedure = "Koru:SlcEMPn";

void KoruSlcEMPn(Module& module, ThreadContext& thread, std::string_view agreement);

}  // namespace koru

// Koru:SlcEMPV, "Consultar Empleados por Nomina Convenio": the selection list
// of the employee-by-agreement rows (EMPV) of the payroll type, class and
// agreement in the globals, with each employee's name, sortable by its
// column headings, queryable by example and exportable. Opened by name on
// the caller's thread; with the select request it starts at the employee the
// caller left in the EMPV buffer and, completed, leaves the chosen row there;
// any other answer leaves the buffer as the caller left it.
#pragma once

#include <string_view>

#include "frame/module.h"
#include "platform/runtime/session.h"

namespace koru {

// The exported name, which is also the procedure key.
inline constexpr std::string_view kSlcEmpvProcedure = "Koru:SlcEMPV";

void KoruSlcEmpv(Module& module, ThreadContext& thread);

}  // namespace koru

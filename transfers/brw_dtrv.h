// Koru:BrwDTRV, "Registro de Traslados por Empleado": the employees'
// transfers in the order of the transfer key, each with the employee's name,
// a jump by employee-code prefix, and the transfer form for insert, change,
// delete and view within the clerk's rights. Opened with the select request
// it leaves the chosen transfer in the caller's DTRV buffer.
#pragma once

#include <string_view>

#include "frame/module.h"

namespace koru {

// The exported name, which is also the procedure key, and the window title.
inline constexpr std::string_view kBrwDtrvProcedure = "Koru:BrwDTRV";
inline constexpr std::string_view kBrwDtrvTitle = "Registro de Traslados por Empleado";

// Runs the browse on the calling thread; GlobalResponse holds its answer.
void KoruBrwDTRV(Module& module, ThreadContext& thread);

}  // namespace koru

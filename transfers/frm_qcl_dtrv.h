// Koru:FrmQCLDTRV, "Asignar Clasificacion": the criterion form of the
// criteria windows. It edits the row in the GLO:QCL buffer: its priority (above
// zero chooses it) and its value, checked against the table that the
// criterion's kind names, with that table's list for a missing value; the
// second value is raised to the value; "Aceptar" writes the row back into the
// queue in the order of its priority, "Cancelar" writes nothing.
#pragma once

#include <string_view>

#include "frame/module.h"

namespace koru {

// The exported name, which is also the procedure key, and the window title.
inline constexpr std::string_view kFrmQclDtrvProcedure = "Koru:FrmQCLDTRV";
inline constexpr std::string_view kFrmQclDtrvTitle = "Asignar Clasificacion";

// Runs the form on the calling thread.
void KoruFrmQCLDTRV(Module& module, ThreadContext& thread);

}  // namespace koru

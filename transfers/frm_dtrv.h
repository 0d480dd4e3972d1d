// Koru:FrmDTRV, the transfer form: one DTRV row for the request in
// GlobalRequest (insert, change, delete or view), opened on the transfer
// browse's thread with the browse's DTRV buffer. Every code is read in its
// table and a missing one opens its list; on an insert, naming the structure
// kind proposes the previous value and its "Del" date from the employee's
// latest transfer of the kind, or from the employee record. Each save stamps
// the user, the date and a new consecutive.
#pragma once

#include <string_view>

#include "frame/module.h"

namespace koru {

// The exported name, which is also the procedure key.
inline constexpr std::string_view kFrmDtrvProcedure = "Koru:FrmDTRV";
// The window's title by request; empty for any other request.
inline constexpr std::string_view kFrmDtrvViewTitle = "Registro de Traslados";
inline constexpr std::string_view kFrmDtrvInsertTitle = "Insertando Traslados";
inline constexpr std::string_view kFrmDtrvChangeTitle = "Cambiando Traslados";

// Runs the form on the calling thread; GlobalResponse holds its answer.
void KoruFrmDTRV(Module& module, ThreadContext& thread);

}  // namespace koru

// Koru:SlcEMPDTRV, "Consulta de Empleados traslados": the employees that
// concern a transfer run, in the module-wide queue QLOC: the payroll's
// active employees that pass GLO:FILTRADO, then those whose transfers
// (FILTRO_DTRV) held the previous value during part of the period. The
// clerk's choice is left in GLO:STRING99; the answer is always cancelled.
#pragma once

#include <string_view>

#include "frame/module.h"

namespace koru {

inline constexpr std::string_view kSlcEmpDtrvProcedure = "Koru:SlcEMPDTRV";
inline constexpr std::string_view kSlcEmpDtrvTitle = "Consulta de Empleados traslados";

void KoruSlcEMPDTRV(Module& module, ThreadContext& thread);

}  // namespace koru

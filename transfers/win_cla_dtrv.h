// Koru:WinClaDTRV, "Novedades por Traslados": the clerk chooses criteria of
// the employees in GLO:QCL; "Continuar con Informe" builds the employee
// condition (GLO:FILTRADO) and the transfer condition (FILTRO_DTRV), heads
// the process log and opens the transfer-novelty browse Koru:BrwNVNDTRV.
#pragma once

#include <string_view>

#include "frame/module.h"

namespace koru {

inline constexpr std::string_view kWinClaDtrvProcedure = "Koru:WinClaDTRV";
inline constexpr std::string_view kWinClaDtrvTitle = "Novedades por Traslados";
inline constexpr std::string_view kBrwNvnDtrvProcedure = "Koru:BrwNVNDTRV";

void KoruWinClaDTRV(Module& module, ThreadContext& thread);

}  // namespace koru

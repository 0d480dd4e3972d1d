// Koru:BrwNVNDTRV, "Consulta de Novedades de Traslados": the novelties of the
// payroll context and batch that a transfer run prepared, reviewed and
// corrected in place (see novelty_browse.h).
#pragma once

#include <string_view>

#include "frame/module.h"

namespace koru {

inline constexpr std::string_view kBrwNvnDtrvProcedure = "Koru:BrwNVNDTRV";
inline constexpr std::string_view kBrwNvnDtrvTitle = "Consulta de Novedades de Traslados";

void KoruBrwNVNDTRV(Module& module, ThreadContext& thread);

}  // namespace koru

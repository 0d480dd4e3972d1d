// Koru:BrwNVNHON, "Consulta de Novedades de Honorarios": the novelties of the
// payroll context and batch that the fee run wrote, with their contract and
// subject, reviewed and corrected in place (see novelty_browse.h).
#pragma once

#include <string_view>

#include "frame/module.h"

namespace koru {

inline constexpr std::string_view kBrwNvnHonProcedure = "Koru:BrwNVNHON";
inline constexpr std::string_view kBrwNvnHonTitle = "Consulta de Novedades de Honorarios";

void KoruBrwNVNHON(Module& module, ThreadContext& thread);

}  // namespace koru

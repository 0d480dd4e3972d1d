// Koru:WinClaHon, "Novedades para Honorarios": the clerk chooses criteria of
// the fee contracts in GLO:QCL; "Continuar con Informe" builds the fee
// condition (the base condition and the chosen criteria), heads the process
// log, runs the fee generation and opens the fee-novelty browse
// Koru:BrwNVNHON.
#pragma once

#include <string_view>

#include "frame/module.h"

namespace koru {

inline constexpr std::string_view kWinClaHonProcedure = "Koru:WinClaHon";
inline constexpr std::string_view kWinClaHonTitle = "Novedades para Honorarios";
inline constexpr std::string_view kBrwNvnHonProcedure = "Koru:BrwNVNHON";

void KoruWinClaHon(Module& module, ThreadContext& thread);

}  // namespace koru

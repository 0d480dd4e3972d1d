// Vepa:Mno2203, "Definición de Consulta de Novedades": the clerk fixes the
// payroll and the period in the module's payroll context and "Consultar"
// opens the novelty query list over it, on the window's thread, as often as
// wanted.
#pragma once

#include <string_view>

#include "frame/module.h"
#include "platform/runtime/session.h"

namespace koru {

// The exported name, and the procedure key with its own letter case.
inline constexpr std::string_view kMno2203Procedure = "Vepa:Mno2203";
inline constexpr std::string_view kMno2203Key = "vepa:Mno2203";
inline constexpr std::string_view kMno2203Title = "Definición de Consulta de Novedades";

void VepaMno2203(Module& module, ThreadContext& thread);

}  // namespace koru

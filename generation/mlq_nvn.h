// Vepa:MLQ_NVN, "Convertir Movimiento Liquidado en Novedades": the window in
// which the clerk names a source period, a target period, the batch and the
// options, and the run behind "Aceptar" (checks, log header, CONVIERTE_MLQ,
// the log shown). The window closes after one run, whatever its outcome.
#pragma once

#include <string_view>

namespace koru {

class Module;
class ThreadContext;

inline constexpr std::string_view kMlqNvnProcedure = "Vepa:MLQ_NVN";

void VepaMLQ_NVN(Module& module, ThreadContext& thread);

}  // namespace koru

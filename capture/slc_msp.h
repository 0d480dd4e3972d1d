// Vepa:SLCMSP, "Consulta de Prestamos": the loans of the employee in the
// caller's EMP buffer, with the instalments of the highlighted loan; the
// chosen loan is left in MSP and its instalment current in the instalment
// list (the first, unless the clerk moved) in LIB.
#pragma once

#include <string_view>

namespace koru {

class Module;
class ThreadContext;

inline constexpr std::string_view kSlcMspProcedure = "Vepa:SLCMSP";

// Runs the list with GlobalRequest as the request; leaves GlobalResponse.
void VepaSLCMSP(Module& module, ThreadContext& thread);

}  // namespace koru

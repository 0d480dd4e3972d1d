// Vepa:SLCaxE, "Consulta de Auxilios": the aids of the employee in the
// caller's EMP buffer; the chosen aid is left in AXE.
#pragma once

#include <string_view>

namespace koru {

class Module;
class ThreadContext;

inline constexpr std::string_view kSlcAxeProcedure = "Vepa:SLCaxE";

// Runs the list with GlobalRequest as the request; leaves GlobalResponse.
void VepaSLCaxE(Module& module, ThreadContext& thread);

}  // namespace koru

// Vepa:SlcAHE, "Consulta de Ahorro": the savings accounts of the employee in
// the caller's EMP buffer; the chosen account is left in AHE.
#pragma once

#include <string_view>

namespace koru {

class Module;
class ThreadContext;

inline constexpr std::string_view kSlcAheProcedure = "Vepa:SlcAHE";

// Runs the list with GlobalRequest as the request; leaves GlobalResponse.
void VepaSlcAHE(Module& module, ThreadContext& thread);

}  // namespace koru

// Koru:SlcCPT, "Consulta de Conceptos - Convenios": the concepts the clerk
// may see, in four orders, limited to the concepts of an agreement when the
// payroll works with agreements; the chosen concept is left in CPT.
#pragma once

#include <string_view>

namespace koru {

class Module;
class ThreadContext;

inline constexpr std::string_view kSlcCptProcedure = "Koru:SlcCPT";

// Runs the list for `agreement` with GlobalRequest as the request; leaves
// the response in GlobalResponse and, when completed, the row in CPT.
void KoruSlcCPT(Module& module, ThreadContext& thread, std::string_view agreement);

}  // namespace koru

// Procedures of the suite's other modules that the module's menus open. They
// are not part of this module: opening one tells the clerk so (a log line
// when the module runs unattended).
#pragma once

#include <array>
#include <string_view>

namespace koru {

class ThreadContext;

inline constexpr std::string_view kOtherModuleText = "Esta opción pertenece a otro módulo de la suite: ";
inline constexpr std::string_view kOtherModuleCaption = "Atencion";

// The help procedures of QUM, the extraction and remote exchange of RASKO,
// TEPO's hour distribution, GARPI's batch register, JUPE2's column reports
// and LOMPA's user-defined processes.
inline constexpr std::array<std::string_view, 10> kOtherModuleProcedures = {
    "QUM:BRWTHY",   "QUM:TREEAYUDA",    "QUM:GENAYUDA", "RASKI:EXTRAENV", "RASKI:EXPNVN",
    "RASKI:IMPNVN", "LEPI:WINDISHORAS", "NOM:BRWENV",   "JU2:BRWLGJ",     "LOMPA:BRWBAT"};

// Shows the message for the procedure `name` on `thread`.
void SayOtherModule(ThreadContext& thread, std::string_view name);

}  // namespace koru

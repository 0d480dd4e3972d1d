// Koru:GenAnticipos, "Generacion de Anticipos": the advance novelties of
// every employee of the context's payroll into the context's period and
// batch, one per employee and advance concept, with the batch-control row;
// on the desktop after "Aceptar", unattended at once. The run publishes all
// its novelties and the control row together, or nothing.
#pragma once

#include <string_view>

#include "frame/module.h"
#include "platform/runtime/session.h"

namespace koru {

inline constexpr std::string_view kGenAnticiposProcedure = "Koru:GenAnticipos";

// Labels of the window's controls.
inline constexpr std::string_view kGenAnticiposOk = "?OK";
inline constexpr std::string_view kGenAnticiposClose = "?CLOSE";
inline constexpr std::string_view kGenAnticiposDebug = "?LOC:DEBUG";
// The title of the window and of the run's progress window.
inline constexpr std::string_view kGenAnticiposTitle = "Generacion de Anticipos";

void KoruGenAnticipos(Module& module, ThreadContext& thread);

}  // namespace koru

/*
 * Registers the fast entry window; its entry runs on the caller's thread context and drops the
 * arguments.
 */
#include "capture/procedures.h"
#include "capture/win_nvn_gen.h"
#include "frame/module.h"

namespace koru {

void RegisterFastEntryProcedures(Module& module) {
  module.procedures().Register(
      std::string(kWinNvnGenProcedure),
      [&module](ThreadContext& thread, const ProcedureArgs&) { VepaWinNvnGen(module, thread); });
}

}  // namespace koru

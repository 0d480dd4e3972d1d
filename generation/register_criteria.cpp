/*
 * Registers two separate entries, the criteria window and its launcher, so either can be called by
 * name; both ignore call arguments and run on the calling thread.
 */
#include <string>

#include "frame/module.h"
#include "generation/nom2202.h"
#include "generation/procedures.h"
#include "generation/win_nv_crit.h"

namespace koru {

void RegisterCriteriaProcedures(Module& module) {
  module.procedures().Register(
      std::string(kWinNvCritProcedure),
      [&module](ThreadContext& t, const ProcedureArgs&) { VepaWinNvCrit(module, t); });
  module.procedures().Register(std::string(kNom2202Procedure),
                               [&module](ThreadContext& t, const ProcedureArgs&) { VepaNom2202(module, t); });
}

}  // namespace koru

/*
 * Registers the two novelty browses; both entries ignore the call's arguments and hold the module
 * by reference, so the module must outlive them.
 */
#include "capture/brw_nvn.h"
#include "capture/brw_nvn_cor.h"
#include "capture/procedures.h"
#include "frame/module.h"

namespace koru {

void RegisterBrowseProcedures(Module& module) {
  module.procedures().Register(
      std::string(kBrwNvnProcedure),
      [&module](ThreadContext& thread, const ProcedureArgs&) { VepaBrwNVN(module, thread); });
  module.procedures().Register(
      std::string(kBrwNvnCorProcedure),
      [&module](ThreadContext& thread, const ProcedureArgs&) { VepaBrwNVNcor(module, thread); });
}

}  // namespace koru

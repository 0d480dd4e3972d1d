/*
 * Registers the novelty form; its entry ignores the arguments and uses the thread context given at
 * call time.
 */
#include <string>

#include "capture/frm_nvn.h"
#include "capture/procedures.h"
#include "frame/module.h"

namespace koru {

void RegisterFormProcedures(Module& module) {
  module.procedures().Register(
      std::string(kFrmNvnProcedure),
      [&module](ThreadContext& thread, const ProcedureArgs&) { VepaFrmNVN(module, thread); });
}

}  // namespace koru

#include "capture/brw_nvn.h"
#include "capture/procedures.h"
#include "frame/module.h"

namespace koru {

void RegisterBrowseProcedures(Module& module) {
  module.procedures().Register(
      std::string(kBrwNvnProcedure),
      [&module](ThreadContext& thread, const ProcedureArgs&) { VepaBrwNVN(module, thread); });
}

}  // namespace koru

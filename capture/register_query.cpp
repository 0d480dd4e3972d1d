#include "capture/procedures.h"
#include "capture/slc_empv.h"
#include "capture/slc_nvn_gen.h"
#include "frame/module.h"

namespace koru {

void RegisterQueryProcedures(Module& module) {
  module.procedures().Register(
      std::string(kSlcNvnGenProcedure),
      [&module](ThreadContext& t, const ProcedureArgs&) { VepaSlcNvnGen(module, t); });
  module.procedures().Register(std::string(kSlcEmpvProcedure),
                               [&module](ThreadContext& t, const ProcedureArgs&) { KoruSlcEmpv(module, t); });
}

}  // namespace koru

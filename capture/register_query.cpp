/*
 * Registers three query procedures under their names; the last one forwards its first argument,
 * while the other two ignore what they are called with.
 */
#include "capture/procedures.h"
#include "capture/slc_emp_n.h"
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
  module.procedures().Register(
      std::string(kSlcEmpNProcedure), [&module](ThreadContext& t, const ProcedureArgs& args) {
        // args[0] is read only when it exists; otherwise the select receives an empty view.
        KoruSlcEMPn(module, t, args.empty() ? std::string_view() : std::string_view(args[0]));
      });
}

}  // namespace koru

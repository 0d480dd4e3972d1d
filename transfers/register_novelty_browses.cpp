/*
 * Enters the novelty browses and the transfer employee list in the module's procedure table under
 * their procedure names; each entry takes the caller's thread when it runs, ignores the call's
 * arguments and refers to the module.
 */
#include <string>

#include "frame/module.h"
#include "transfers/brw_nvn_dtrv.h"
#include "transfers/brw_nvn_hon.h"
#include "transfers/procedures.h"
#include "transfers/slc_emp_dtrv.h"

namespace koru {

void RegisterNoveltyBrowseProcedures(Module& module) {
  ProcedureTable& table = module.procedures();
  table.Register(std::string(kBrwNvnDtrvProcedure),
                 [&module](ThreadContext& t, const ProcedureArgs&) { KoruBrwNVNDTRV(module, t); });
  table.Register(std::string(kBrwNvnHonProcedure),
                 [&module](ThreadContext& t, const ProcedureArgs&) { KoruBrwNVNHON(module, t); });
  table.Register(std::string(kSlcEmpDtrvProcedure),
                 [&module](ThreadContext& t, const ProcedureArgs&) { KoruSlcEMPDTRV(module, t); });
}

}  // namespace koru

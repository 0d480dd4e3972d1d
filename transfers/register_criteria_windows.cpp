/*
 * Enters the criteria windows of transfers and fees in the module's procedure table; each entry
 * holds the module by reference, so the module must outlive the table's entries.
 */
#include <string>

#include "frame/module.h"
#include "transfers/procedures.h"
#include "transfers/win_cla_dtrv.h"
#include "transfers/win_cla_hon.h"

namespace koru {

void RegisterCriteriaWindowProcedures(Module& module) {
  ProcedureTable& table = module.procedures();
  table.Register(std::string(kWinClaDtrvProcedure),
                 [&module](ThreadContext& t, const ProcedureArgs&) { KoruWinClaDTRV(module, t); });
  table.Register(std::string(kWinClaHonProcedure),
                 [&module](ThreadContext& t, const ProcedureArgs&) { KoruWinClaHon(module, t); });
}

}  // namespace koru

/*
 * Enters the transfer form, the transfer browse and the criterion form in the module's procedure
 * table, so that a call by name opens the window on the calling thread with the module captured
 * here by reference.
 */
#include <string>

#include "frame/module.h"
#include "transfers/brw_dtrv.h"
#include "transfers/frm_dtrv.h"
#include "transfers/frm_qcl_dtrv.h"
#include "transfers/procedures.h"

namespace koru {

void RegisterTransferProcedures(Module& module) {
  ProcedureTable& table = module.procedures();
  table.Register(std::string(kFrmDtrvProcedure),
                 [&module](ThreadContext& t, const ProcedureArgs&) { KoruFrmDTRV(module, t); });
  table.Register(std::string(kBrwDtrvProcedure),
                 [&module](ThreadContext& t, const ProcedureArgs&) { KoruBrwDTRV(module, t); });
  table.Register(std::string(kFrmQclDtrvProcedure),
                 [&module](ThreadContext& t, const ProcedureArgs&) { KoruFrmQCLDTRV(module, t); });
}

}  // namespace koru

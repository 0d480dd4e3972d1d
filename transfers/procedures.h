// Registration of the transfer, fee and concept-grouping procedures in the
// module's procedure table, group by group; the host's module loader calls them.
#pragma once

namespace koru {

class Module;

// The transfer records, their form and browse, and the criterion form.
void RegisterTransferProcedures(Module& module);
// The concept groupings.
void RegisterGroupingProcedures(Module& module);
// The criteria windows of transfers and fees, with the fee run.
void RegisterCriteriaWindowProcedures(Module& module);
// The novelty browses of transfers and fees, and the employee list of transfers.
void RegisterNoveltyBrowseProcedures(Module& module);

inline void RegisterTransfersProcedures(Module& module) {
  RegisterTransferProcedures(module);
  RegisterGroupingProcedures(module);
  RegisterCriteriaWindowProcedures(module);
  RegisterNoveltyBrowseProcedures(module);
}

}  // namespace koru

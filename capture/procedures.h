// Registration of the novelty-capture procedures in the module's procedure
// table, group by group; the host's module loader calls them all.
#pragma once

namespace koru {

class Module;

// The novelty form.
void RegisterFormProcedures(Module& module);
// The module's own selection lists (concepts, savings, aids, loans).
void RegisterLookupProcedures(Module& module);
// The novelty browse by employee.
void RegisterBrowseProcedures(Module& module);
// The fast entry window and its entry.
void RegisterFastEntryProcedures(Module& module);
// The novelty query list and the employee-by-agreement select.
void RegisterQueryProcedures(Module& module);
// The novelty report, its parameter window and the novelty query window.
void RegisterReportProcedures(Module& module);

inline void RegisterCaptureProcedures(Module& module) {
  RegisterFormProcedures(module);
  RegisterLookupProcedures(module);
  RegisterBrowseProcedures(module);
  RegisterFastEntryProcedures(module);
  RegisterQueryProcedures(module);
  RegisterReportProcedures(module);
}

}  // namespace koru

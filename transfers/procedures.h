// Registration of the transfer, fee and concept-grouping procedures in the
// module's procedure table, group by group; the host's module loader calls them.
#pragma once

namespace koru {

class Module;

// The transfer records and their browse.
void RegisterTransferProcedures(Module& module);

inline void RegisterTransfersProcedures(Module& module) { RegisterTransferProcedures(module); }

}  // namespace koru

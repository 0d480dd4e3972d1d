// Registration of the bulk-generation procedures (criteria, tips, profit
// sharing, advances, the vacation-day service's lists, the conversion) in the
// module's procedure table, group by group; the host's module loader calls them.
#pragma once

namespace koru {

class Module;

// The employee confirmation list of the criteria runs.
void RegisterRunListProcedures(Module& module);
// The advance generation Koru:GenAnticipos.
void RegisterAdvanceProcedures(Module& module);
// The conversion of liquidated movement into novelties.
void RegisterConversionProcedures(Module& module);
// The criteria generation window and its policy launcher.
void RegisterCriteriaProcedures(Module& module);

inline void RegisterGenerationProcedures(Module& module) {
  RegisterRunListProcedures(module);
  RegisterAdvanceProcedures(module);
  RegisterConversionProcedures(module);
  RegisterCriteriaProcedures(module);
}

}  // namespace koru

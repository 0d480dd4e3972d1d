/*
 * Registers the advance generation; the stored closure refers to the module, which must outlive
 * the table entry.
 */
#include <string>

#include "frame/module.h"
#include "generation/gen_anticipos.h"
#include "generation/procedures.h"

namespace koru {

void RegisterAdvanceProcedures(Module& module) {
  module.procedures().Register(
      std::string(kGenAnticiposProcedure),
      [&module](ThreadContext& t, const ProcedureArgs&) { KoruGenAnticipos(module, t); });
}

}  // namespace koru

/*
 * Enters the concept-grouping browse in the module's procedure table, with a reference to the
 * module that the entry needs when called.
 */
#include <string>

#include "frame/module.h"
#include "transfers/brw_cad.h"
#include "transfers/procedures.h"

namespace koru {

void RegisterGroupingProcedures(Module& module) {
  module.procedures().Register(std::string(kBrwCadProcedure),
                               [&module](ThreadContext& t, const ProcedureArgs&) { KapuBrwCAD(module, t); });
}

}  // namespace koru

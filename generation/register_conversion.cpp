/*
 * Registers the conversion under its procedure name; call arguments are ignored, and the module is
 * held by reference.
 */
#include <string>

#include "frame/module.h"
#include "generation/mlq_nvn.h"
#include "generation/procedures.h"

namespace koru {

void RegisterConversionProcedures(Module& module) {
  module.procedures().Register(std::string(kMlqNvnProcedure),
                               [&module](ThreadContext& t, const ProcedureArgs&) { VepaMLQ_NVN(module, t); });
}

}  // namespace koru

/*
 * Registers the novelty report alone; its entry passes on the module and thread context but no
 * arguments.
 */
#include "capture/nom2204v.h"
#include "capture/procedures.h"
#include "frame/module.h"

namespace koru {

void RegisterReportProcedures(Module& module) {
  module.procedures().Register(std::string(kNom2204vProcedure),
                               [&module](ThreadContext& t, const ProcedureArgs&) { NOM2204V(module, t); });
}

}  // namespace koru

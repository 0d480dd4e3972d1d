/*
 * Registers three report procedures in the module's table. Their entries keep a reference to the
 * module, which must therefore outlive them, take the thread context at call time and drop the
 * arguments.
 */
#include "capture/mno2203.h"
#include "capture/mno2204.h"
#include "capture/nom2204v.h"
#include "capture/procedures.h"
#include "frame/module.h"

namespace koru {

void RegisterReportProcedures(Module& module) {
  ProcedureTable& table = module.procedures();
  table.Register(std::string(kMno2204Procedure),
                 [&module](ThreadContext& t, const ProcedureArgs&) { VepaMno2204(module, t); });
  table.Register(std::string(kMno2203Procedure),
                 [&module](ThreadContext& t, const ProcedureArgs&) { VepaMno2203(module, t); });
  table.Register(std::string(kNom2204vProcedure),
                 [&module](ThreadContext& t, const ProcedureArgs&) { NOM2204V(module, t); });
}

}  // namespace koru

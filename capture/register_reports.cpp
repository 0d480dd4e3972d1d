#include "capture/mno2203.h"
#include "capture/mno2204.h"
#include "capture/procedures.h"
#include "frame/module.h"

namespace koru {

void RegisterReportProcedures(Module& module) {
  module.procedures().Register(std::string(kMno2204Procedure),
                               [&module](ThreadContext& t, const ProcedureArgs&) { VepaMno2204(module, t); });
  module.procedures().Register(std::string(kMno2203Procedure),
                               [&module](ThreadContext& t, const ProcedureArgs&) { VepaMno2203(module, t); });
}

}  // namespace koru

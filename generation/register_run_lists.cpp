/*
 * Registers the employee list, the procedure here that takes an argument: the first one is passed
 * on, or an empty text without any.
 */
#include <string>

#include "frame/module.h"
#include "generation/procedures.h"
#include "generation/win_slc_emp_f.h"

namespace koru {

void RegisterRunListProcedures(Module& module) {
  module.procedures().Register(std::string(kWinSlcEmpFProcedure),
                               [&module](ThreadContext& t, const ProcedureArgs& args) {
                                 KoruWinSlcEMPf(module, t, args.empty() ? std::string_view() : args[0]);
                               });
}

}  // namespace koru

/*
 * Registers one procedure that passes on its first argument, or an empty view without one; module
 * is captured by reference and must outlive the table.
 */
#include <string>

#include "frame/module.h"
#include "frame/procedures.h"
#include "frame/vepa_mno220.h"

namespace koru {

void RegisterHubProcedures(Module& module) {
  module.procedures().Register(
      std::string(kHubProcedure), [&module](ThreadContext& t, const ProcedureArgs& args) {
        VepaMno220(module, t, args.empty() ? std::string_view() : std::string_view(args[0]));
      });
}

}  // namespace koru

#include "frame/module.h"
#include "frame/procedures.h"
#include "platform/siblings/lompa_wincla.h"
#include "platform/siblings/other_modules.h"
#include "platform/siblings/selection_list.h"
#include "platform/siblings/suite_selection_lists.h"

namespace koru {

// A selection list opened by name works in the buffer of its table that the
// caller lent on its thread (module.siblings().buffers().Lend), so the row the
// clerk picks is in the caller's buffer when the call returns.
void RegisterSiblingProcedures(Module& module) {
  for (const SelectionListSpec& description : SuiteSelectionLists()) {
    module.procedures().Register(std::string(description.procedure),
                                 [&module, &description](ThreadContext& thread, const ProcedureArgs& args) {
                                   SelectionContext context{&module.GLO, module.table_errors()};
                                   RunSelectionListByName(thread, description, module.siblings().buffers(),
                                                          context, args);
                                 });
  }
  // The classification window, for the entity named by its argument.
  module.procedures().Register(
      std::string(kWinClaProcedure), [&module](ThreadContext& thread, const ProcedureArgs& args) {
        LompaWinCla(thread, module.GLO, module.QCL_BUFFER, module.QCL, args.empty() ? "EMP" : args[0]);
      });
  for (std::string_view name : kOtherModuleProcedures) {
    module.procedures().Register(std::string(name), [name](ThreadContext& thread, const ProcedureArgs&) {
      SayOtherModule(thread, name);
    });
  }
}

}  // namespace koru

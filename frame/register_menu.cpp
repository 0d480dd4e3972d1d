/*
 * Registers two procedures that ignore their arguments and work on the calling thread's context;
 * both hold module by reference, so it must outlive the table.
 */
#include "frame/korum_treeapp.h"
#include "frame/module.h"
#include "frame/procedures.h"
#include "frame/voxu_mnu.h"

namespace koru {

void RegisterMenuProcedures(Module& module) {
  module.procedures().Register(std::string(kTreeAppKey), [&module](ThreadContext& t, const ProcedureArgs&) {
    KorumTreeAppProcedure(module, t);
  });
  module.procedures().Register(
      "Voxu:Mnu", [&module](ThreadContext& t, const ProcedureArgs&) { VoxuMnuProcedure(module, t); });
}

}  // namespace koru

/*
 * Registers one procedure that ignores its arguments and hands the caller's thread and the
 * module's ZEB record to O_GETDEV.
 */
#include "frame/module.h"
#include "frame/procedures.h"
#include "platform/zeb80/o_getdev.h"

namespace koru {

void RegisterSharedProcedures(Module& module) {
  module.procedures().Register(
      "O_GETDEV", [&module](ThreadContext& thread, const ProcedureArgs&) { O_GETDEV(thread, module.ZEB); });
}

}  // namespace koru

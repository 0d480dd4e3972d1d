#include "frame/module.h"
#include "frame/procedures.h"

namespace koru {

void RegisterMenuProcedures(Module& module) {}

}  // namespace koru

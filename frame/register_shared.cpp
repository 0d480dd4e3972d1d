#include "frame/module.h"
#include "frame/procedures.h"

namespace koru {

void RegisterSharedProcedures(Module& module) {}

}  // namespace koru

#include "frame/module.h"
#include "frame/procedures.h"

namespace koru {

void RegisterSiblingProcedures(Module& module) {}

}  // namespace koru

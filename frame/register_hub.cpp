#include "frame/module.h"
#include "frame/procedures.h"

namespace koru {

void RegisterHubProcedures(Module& module) {}

}  // namespace koru

#include "capture/procedures.h"
#include "frame/module.h"

namespace koru {

void RegisterQueryProcedures(Module& module) {}

}  // namespace koru

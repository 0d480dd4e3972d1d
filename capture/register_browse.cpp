#include "capture/procedures.h"
#include "frame/module.h"

namespace koru {

void RegisterBrowseProcedures(Module& module) {}

}  // namespace koru

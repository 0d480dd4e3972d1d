#include "capture/procedures.h"
#include "frame/module.h"

namespace koru {

void RegisterLookupProcedures(Module& module) {}

}  // namespace koru

#include "capture/procedures.h"
#include "frame/module.h"

namespace koru {

void RegisterFastEntryProcedures(Module& module) {}

}  // namespace koru

#include "frame/module.h"
#include "transfers/procedures.h"

namespace koru {

void RegisterTransferProcedures(Module& module) {}

}  // namespace koru

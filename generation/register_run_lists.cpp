#include "frame/module.h"
#include "generation/procedures.h"

namespace koru {

void RegisterRunListProcedures(Module& module) {}

}  // namespace koru

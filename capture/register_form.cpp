#include "capture/procedures.h"
#include "frame/module.h"

namespace koru {

void RegisterFormProcedures(Module& module) {}

}  // namespace koru

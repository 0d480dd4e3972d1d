/*
 * Builds a module around the given screen, database and work folder, then registers the capture,
 * generation and transfers procedures on it before ownership passes to the caller.
 */
#include "host/lib/load_module.h"

#include "capture/procedures.h"
#include "generation/procedures.h"
#include "transfers/procedures.h"

namespace koru {

std::unique_ptr<Module> LoadModule(std::unique_ptr<Screen> screen, std::string database,
                                   std::filesystem::path work_folder) {
  auto module = std::make_unique<Module>(std::move(screen), std::move(database), std::move(work_folder));
  RegisterCaptureProcedures(*module);
  RegisterGenerationProcedures(*module);
  RegisterTransfersProcedures(*module);
  return module;
}

}  // namespace koru

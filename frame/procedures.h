// Registration of the module's procedures in its procedure table, group by
// group. Each group's source registers its procedures under their exported
// names; the module calls them all when it is loaded.
#pragma once

namespace koru {

class Module;

// The menu tree and the application frame.
void RegisterMenuProcedures(Module& module);
// The novelty hub and its unattended actions.
void RegisterHubProcedures(Module& module);
// The procedures of the sibling libraries that the module opens: selection
// lists, and those that belong to other modules of the suite.
void RegisterSiblingProcedures(Module& module);
// The shared library's dialogs opened by name (output device, calendar ...).
void RegisterSharedProcedures(Module& module);

inline void RegisterModuleProcedures(Module& module) {
  RegisterMenuProcedures(module);
  RegisterHubProcedures(module);
  RegisterSiblingProcedures(module);
  RegisterSharedProcedures(module);
}

}  // namespace koru

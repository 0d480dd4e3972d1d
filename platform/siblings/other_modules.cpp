/*
 * Builds an information box from the fixed text and the procedure's name, and shows it through the
 * thread's session.
 */
#include "platform/siblings/other_modules.h"

#include <string>

#include "platform/runtime/session.h"

namespace koru {

void SayOtherModule(ThreadContext& thread, std::string_view name) {
  MessageBoxSpec box;
  box.text = std::string(kOtherModuleText) + std::string(name);
  box.caption = std::string(kOtherModuleCaption);
  box.icon = MessageIcon::kInformation;
  thread.session().Message(thread, box);
}

}  // namespace koru

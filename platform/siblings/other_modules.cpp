#include "platform/siblings/other_modules.h"

#include <string>

#include "platform/runtime/session.h"

namespace koru {

void SayOtherModule(ThreadContext& thread, std::string_view name) {
  MessageBoxSpec spec;
  spec.text = std::string(kOtherModuleText) + std::string(name);
  spec.caption = std::string(kOtherModuleCaption);
  spec.icon = MessageIcon::kInformation;
  thread.session().Message(thread, spec);
}

}  // namespace koru

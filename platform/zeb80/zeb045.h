// ZEB045, the security-definition dialog: shows the securable controls of a
// procedure and stores a security code per control for a security group.
#pragma once

#include <string_view>

#include "platform/runtime/queue.h"
#include "platform/runtime/session.h"

namespace koru {

// The dialog's title and its controls' texts.
inline constexpr std::string_view kZeb045Title = "Definición de Seguridad por Control";

// `controls` holds one control name per row (the window's securable
// controls); `fields` is handed on as it comes. Runs on the caller's thread.
void ZEB045(ThreadContext& thread, std::string_view application, std::string_view procedure,
            std::string_view group, Queue& controls, Queue& fields);

}  // namespace koru

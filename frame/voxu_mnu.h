// Voxu:Mnu, the module's application frame "Novedades de Nomina": the main
// window in which the module's windows open, with the standard File, Edit,
// Window and Help menus, a resizer and the Alt+F11 hot key. It makes no
// rights check and opens for every user.
#pragma once

#include <string_view>

#include "frame/module.h"

namespace koru {

inline constexpr std::string_view kFrameKey = "voxu:mnu";
inline constexpr std::string_view kFrameTitle = "Novedades de Nomina";

// The property of a menu or item that holds its standard action, the number
// of the action the toolkit performs for it.
inline constexpr int kStandardActionProperty = 0x7D00;

// The toolkit's standard actions of the frame's menus.
namespace standard_action {
inline constexpr int kWindowList = 1;
inline constexpr int kTile = 2;
inline constexpr int kCascade = 3;
inline constexpr int kArrange = 4;
inline constexpr int kHelpContents = 5;
inline constexpr int kHelpOnHelp = 6;
inline constexpr int kHelpSearch = 7;
inline constexpr int kCut = 10;
inline constexpr int kCopy = 11;
inline constexpr int kPaste = 12;
inline constexpr int kClose = 15;
inline constexpr int kPrintSetup = 16;
}  // namespace standard_action

// The exported procedure: runs the frame on the caller's thread until it is
// closed and leaves the window's answer in GlobalResponse.
void VoxuMnuProcedure(Module& module, ThreadContext& thread);

}  // namespace koru

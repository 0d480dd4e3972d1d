// Return levels of the class library's operations.
#pragma once

namespace koru {

enum Level : int {
  kLevelBenign = 0,   // go on
  kLevelUser = 1,     // the user chose
  kLevelProgram = 2,  // a programming error
  kLevelFatal = 3,    // stop: the window does not open, the operation failed
  kLevelCancel = 4,   // cancelled
  kLevelNotify = 5,   // not found, or end of a sequence
};

}  // namespace koru

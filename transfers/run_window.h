// The entry of a window procedure of this folder: the window, made with the
// module, the thread and the thread's connection, runs on the calling thread
// and leaves its answer in GlobalResponse (cancelled without a database).
#pragma once

#include "frame/module.h"

namespace koru {

template <typename W>
void RunWindow(Module& module, ThreadContext& thread) {
  Connection* conn = thread.connection();
  if (!conn) {
    thread.GlobalResponse = response::kCancelled;
    return;
  }
  W window(module, thread, *conn);
  thread.GlobalResponse = window.Run();
}

}  // namespace koru

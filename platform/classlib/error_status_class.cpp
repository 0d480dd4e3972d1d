/*
 * Takes the status from the thread by reference, so a code set through either shows in both.
 */
#include "platform/classlib/error_status_class.h"

#include "platform/runtime/session.h"

namespace koru {

ErrorStatusClass::ErrorStatusClass(ThreadContext& thread) : thread_(&thread), status_(thread.errors()) {}

void ErrorStatusClass::AddHistory(std::string line) {
  history_.push_back(std::move(line));
  while (history_.size() > kHistorySize) history_.pop_front();
}

}  // namespace koru

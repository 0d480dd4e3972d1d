// The class library's object over one thread's error status: the run-time's
// ErrorStatus of the thread (ERRORCODE, ERROR, FILEERRORCODE, FILEERROR)
// and what the error handler noted of the errors it reported there.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "platform/runtime/error_status.h"

namespace koru {

class ThreadContext;

class ErrorStatusClass {
 public:
  // Over the thread's own status; the thread must outlive this object.
  explicit ErrorStatusClass(ThreadContext& thread);
  // Over a status that belongs to no thread of a session (a host's own).
  explicit ErrorStatusClass(ErrorStatus& status) : status_(status) {}
  ErrorStatusClass(const ErrorStatusClass&) = delete;
  ErrorStatusClass& operator=(const ErrorStatusClass&) = delete;

  // The thread whose status this is; nullptr for a status of no thread.
  ThreadContext* thread() const { return thread_; }
  ErrorStatus& status() { return status_; }
  const ErrorStatus& status() const { return status_; }

  int ErrorCode() const { return status_.code(); }
  const std::string& Error() const { return status_.message(); }
  const std::string& FileErrorCode() const { return status_.file_code(); }
  const std::string& FileError() const { return status_.file_message(); }
  void SetError(int code, std::string_view file_code = "", std::string_view file_message = "") {
    status_.Set(code, file_code, file_message);
  }
  void Clear() { status_.Clear(); }

  // The messages of the errors reported on this thread, the newest last;
  // the oldest are dropped past kHistorySize.
  static constexpr size_t kHistorySize = 50;
  void AddHistory(std::string line);
  const std::deque<std::string>& history() const { return history_; }

 private:
  ThreadContext* thread_ = nullptr;
  ErrorStatus& status_;
  std::deque<std::string> history_;
};

}  // namespace koru

// A session is one loaded module: one per signed-in clerk, per unattended
// call, per test. It owns the module lock, the threads of its procedures and
// the screen they show their windows on. A thread holds the lock while it
// runs and releases it while it waits for an event, sits in a message box or
// yields, so two threads never touch the module's shared state at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/runtime/error_status.h"
#include "platform/runtime/event.h"
#include "platform/runtime/message_box.h"
#include "platform/runtime/screen.h"
#include "platform/sql/connection.h"

namespace koru {

class ProcedureTable;
class Session;
class Window;

// Request and response codes handed between windows.
namespace request {
inline constexpr uint8_t kInsert = 1, kChange = 2, kDelete = 3, kSelect = 4, kView = 6;
}
namespace response {
inline constexpr uint8_t kCompleted = 1, kCancelled = 2;
}

// What the clerk is told when a procedure ends by an error of its own.
inline constexpr std::string_view kProcedureFailedText = "El procedimiento terminó por un error: ";
inline constexpr std::string_view kProcedureFailedCaption = "Error";

// What belongs to one thread: the request globals, the error status, the
// thread's own database connection and its open windows.
class ThreadContext {
 public:
  ThreadContext(Session& session, int number) : session_(session), number_(number) {}
  ThreadContext(const ThreadContext&) = delete;
  ThreadContext& operator=(const ThreadContext&) = delete;

  Session& session() { return session_; }
  int number() const { return number_; }
  uint8_t GlobalRequest = 0;
  uint8_t GlobalResponse = 0;
  uint8_t VCRRequest = 0;
  // What a called procedure answers beyond its response (the calendar's
  // chosen date); the caller clears it before the call.
  std::string GlobalAnswer;
  ErrorStatus& errors() { return errors_; }
  // The thread's connection, opened on first use. nullptr when the database
  // cannot be reached; errors() then holds why.
  Connection* connection();
  // The thread's open windows, the newest last.
  std::vector<Window*>& windows() { return windows_; }

 private:
  friend class Session;
  friend class Window;
  Session& session_;
  int number_;
  ErrorStatus errors_;
  std::unique_ptr<Connection> connection_;
  std::vector<Window*> windows_;
  std::unique_lock<std::mutex> held_;  // the module lock while this thread runs
  bool waiting_ = false;               // parked; a Wake() counts it running again
  bool in_message_ = false;            // in a message box, not counted running
  bool contending_ = false;            // woken by Wake(), counted as waiting for the lock
  std::condition_variable wake_;
  bool finished_ = false;
};

using ConnectionFactory = std::function<std::unique_ptr<Connection>(std::string* error)>;

class Session {
 public:
  // `connect` opens a connection for a thread; it is called on that thread.
  Session(std::unique_ptr<Screen> screen, ConnectionFactory connect);
  // Ends every thread: windows are asked to close, messages take their
  // default answers, then the threads are joined.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Screen& screen() { return *screen_; }
  // The procedures that can be opened by name; set once by the module.
  void SetProcedures(const ProcedureTable* table) { procedures_ = table; }
  const ProcedureTable* procedures() const { return procedures_; }
  bool interactive() const { return screen_->interactive(); }
  // Whether the session is ending: its windows are being closed (lock held).
  bool closing() const { return closing_; }

  // START: runs `body` on a new thread of this session, holding the lock.
  // Answers the new thread's number. The stack size is the platform's own.
  // From outside any procedure (the host, a test):
  int Start(std::function<void(ThreadContext&)> body);
  // From a procedure thread, which holds the lock:
  int Start(ThreadContext& caller, std::function<void(ThreadContext&)> body);
  // The threads still running (not finished), by number.
  std::vector<int> LiveThreads();
  // The threads not yet joined, after joining those that have ended. A thread
  // that ends joins the ones that ended before it, so ended threads never
  // pile up. From outside any procedure (the host, a test).
  size_t ThreadCount();
  // For the boundary of a procedure that ended by an exception, on its own
  // thread: logs the error and tells the clerk (only the log when
  // unattended). Takes the lock back if the failure left it released.
  void ReportFailure(ThreadContext& thread, std::string_view procedure, std::string_view detail);
  // NOTIFY / POST to another thread: the event reaches that thread's newest
  // window. False when the thread has no open window.
  bool PostToThread(int thread, Event e);

  // For screens: take the lock to look at or change windows. A run that
  // yields lets the caller in at that yield.
  std::unique_lock<std::mutex> Lock();
  // Every open window of every thread, in opening order (lock held).
  std::vector<Window*> OpenWindows();
  // Blocks until no thread of the session is running (all wait for an event
  // or an answer, or have ended), or `timeout_ms` passed. False on time-out.
  bool WaitIdle(int timeout_ms);

  // Called by procedure threads (lock held).
  MessageButton Message(ThreadContext& thread, const MessageBoxSpec& box);
  // A screen that answers a message from another thread counts the asking
  // thread running again before it wakes it, so WaitIdle never sees a gap.
  void ResumeFromMessage(int thread);
  // At a row boundary of a long run: tells the screen what changed, and
  // when a screen or another thread waits for the lock, hands it over and
  // takes it back once that one got it. False when the session is closing
  // (sign-out, idle time-out): the run stops there and discards its work.
  bool Yield(ThreadContext& thread);
  // Field history of forms: the values each form's entries had when it was
  // last saved, by form and control label, kept for the session's life.
  std::map<std::string, std::string>& FieldHistory(const std::string& form) { return history_[form]; }
  // Where lines about programming errors of unattended runs go.
  void SetLogSink(std::function<void(const std::string&)> sink) { log_ = std::move(sink); }
  void Log(const std::string& line);

  // For windows and screens (lock held).
  void Park(ThreadContext& thread);  // wait until woken; releases the lock meanwhile
  void Wake(ThreadContext& thread);  // counts the thread running and wakes it
  void WindowOpened(Window& window);
  void WindowClosed(Window& window);
  int NextWindowId() { return next_window_++; }

 private:
  friend class ThreadContext;
  void Run(ThreadContext* thread, std::function<void(ThreadContext&)> body);
  int StartLocked(std::function<void(ThreadContext&)> body);
  // Joins the threads that have ended and drops their contexts (lock held).
  void ReapEnded();
  // Tells the screen about the thread's windows that changed since it last waited.
  void FlushChanges(ThreadContext& thread);
  // Takes the lock as one that a yielding run steps aside for.
  void Acquire(std::unique_lock<std::mutex>& lock);
  // Counts one acquisition by a waiting thread and wakes a yielder.
  void Acquired();

  std::unique_ptr<Screen> screen_;
  ConnectionFactory connect_;
  const ProcedureTable* procedures_ = nullptr;
  std::mutex lock_;
  // The hand-over at a yield: the threads waiting for the lock, and how many
  // times one of them got it (a yielder waits for that to move).
  std::atomic<int> contenders_{0};
  std::mutex handover_mutex_;
  std::condition_variable handover_;
  uint64_t handovers_ = 0;  // guarded by handover_mutex_
  std::condition_variable idle_;
  int running_ = 0;
  int next_thread_ = 1;
  int next_window_ = 1;
  std::map<int, std::unique_ptr<ThreadContext>> threads_;
  std::map<int, std::thread> os_threads_;  // by thread number, until joined
  std::vector<int> ended_;                 // finished, released the lock, not yet joined
  std::vector<Window*> windows_;
  std::function<void(const std::string&)> log_;
  std::map<std::string, std::map<std::string, std::string>> history_;
  bool closing_ = false;
};

}  // namespace koru

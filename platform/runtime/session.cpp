#include "platform/runtime/session.h"

#include <chrono>

#include "platform/runtime/window.h"

namespace koru {

namespace {
// How long a yielding run waits for a waiting thread to take the lock; only
// a bound, as every waiting thread takes it as soon as it is free.
constexpr std::chrono::milliseconds kHandoverBound{200};
}  // namespace

Connection* ThreadContext::connection() {
  if (!connection_) {
    std::string error;
    connection_ = session_.connect_ ? session_.connect_(&error) : nullptr;
    if (!connection_)
      errors_.Set(kFileSystemError, "", error.empty() ? "no database for this session" : error);
  }
  return connection_.get();
}

Session::Session(std::unique_ptr<Screen> screen, ConnectionFactory connect)
    : screen_(screen ? std::move(screen) : std::make_unique<NullScreen>()), connect_(std::move(connect)) {}

Session::~Session() {
  {
    std::unique_lock<std::mutex> lock(lock_, std::defer_lock);
    Acquire(lock);
    closing_ = true;
    // Ask every window to close; parked threads wake to take the event.
    for (Window* w : windows_) w->DeliverWindowEvent(event::kCloseWindow);
    for (auto& [number, thread] : threads_) {
      thread->waiting_ = false;
      thread->wake_.notify_all();
    }
  }
  screen_->Cancel();
  // Threads may start others while they close, so take them until none is left.
  for (;;) {
    std::map<int, std::thread> taken;
    {
      std::unique_lock<std::mutex> lock(lock_);
      taken.swap(os_threads_);
    }
    if (taken.empty()) break;
    for (auto& [number, t] : taken)
      if (t.joinable()) t.join();
  }
}

std::unique_lock<std::mutex> Session::Lock() {
  std::unique_lock<std::mutex> lock(lock_, std::defer_lock);
  Acquire(lock);
  return lock;
}

void Session::Acquire(std::unique_lock<std::mutex>& lock) {
  ++contenders_;
  lock.lock();
  --contenders_;
  Acquired();
}

void Session::Acquired() {
  {
    std::lock_guard<std::mutex> guard(handover_mutex_);
    ++handovers_;
  }
  handover_.notify_all();
}

int Session::Start(std::function<void(ThreadContext&)> body) {
  std::unique_lock<std::mutex> lock(lock_, std::defer_lock);
  Acquire(lock);
  return StartLocked(std::move(body));
}

int Session::Start(ThreadContext&, std::function<void(ThreadContext&)> body) {
  return StartLocked(std::move(body));
}

int Session::StartLocked(std::function<void(ThreadContext&)> body) {
  int number = next_thread_++;
  auto context = std::make_unique<ThreadContext>(*this, number);
  ThreadContext* raw = context.get();
  threads_.emplace(number, std::move(context));
  ++running_;  // counted from now, so WaitIdle cannot slip in before it starts
  os_threads_.emplace(
      number, std::thread([this, raw, body = std::move(body)]() mutable { Run(raw, std::move(body)); }));
  return number;
}

void Session::Run(ThreadContext* thread, std::function<void(ThreadContext&)> body) {
  thread->held_ = std::unique_lock<std::mutex>(lock_, std::defer_lock);
  Acquire(thread->held_);
  // Nothing a procedure throws may end the process: only this thread ends.
  try {
    body(*thread);
  } catch (const std::exception& e) {
    ReportFailure(*thread, "", e.what());
  } catch (...) {
    ReportFailure(*thread, "", "unknown error");
  }
  body = nullptr;  // its captures go while the lock is still held
  for (Window* w : std::vector<Window*>(thread->windows_)) w->Close();
  thread->finished_ = true;
  thread->connection_.reset();
  --running_;
  // The session's destructor joins every thread once it is closing.
  if (!closing_) {
    ReapEnded();
    ended_.push_back(thread->number_);
  }
  idle_.notify_all();
  thread->held_.unlock();
}

void Session::ReapEnded() {
  // Each ended thread has released the lock, which this thread holds, and
  // touches nothing of the session any more: the join only waits for its exit.
  for (int number : ended_) {
    auto it = os_threads_.find(number);
    if (it != os_threads_.end()) {
      if (it->second.joinable()) it->second.join();
      os_threads_.erase(it);
    }
    threads_.erase(number);
  }
  ended_.clear();
}

size_t Session::ThreadCount() {
  std::unique_lock<std::mutex> lock(lock_);
  if (!closing_) ReapEnded();
  return os_threads_.size();
}

void Session::ReportFailure(ThreadContext& thread, std::string_view procedure, std::string_view detail) {
  if (!thread.held_.owns_lock()) Acquire(thread.held_);
  if (thread.in_message_) {  // thrown while the screen held the answer
    thread.in_message_ = false;
    ++running_;
  }
  std::string name = procedure.empty() ? "thread " + std::to_string(thread.number()) : std::string(procedure);
  Log("procedure " + name + " ended by an error: " + std::string(detail));
  if (!interactive() || closing_) return;
  MessageBoxSpec box;
  box.text = std::string(kProcedureFailedText) + name + "|" + std::string(detail);
  box.caption = std::string(kProcedureFailedCaption);
  box.icon = MessageIcon::kStop;
  try {
    Message(thread, box);
  } catch (...) {  // a screen that cannot show it leaves the log line alone
  }
  if (!thread.held_.owns_lock()) Acquire(thread.held_);
}

std::vector<int> Session::LiveThreads() {
  std::vector<int> out;
  for (auto& [number, thread] : threads_)
    if (!thread->finished_) out.push_back(number);
  return out;
}

bool Session::PostToThread(int number, Event e) {
  auto it = threads_.find(number);
  if (it == threads_.end() || it->second->windows_.empty()) return false;
  Window* w = it->second->windows_.back();
  w->Post(e.id, e.control, e.keycode);
  Wake(*it->second);
  return true;
}

std::vector<Window*> Session::OpenWindows() { return windows_; }

bool Session::WaitIdle(int timeout_ms) {
  std::unique_lock<std::mutex> lock(lock_, std::defer_lock);
  Acquire(lock);
  return idle_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return running_ == 0; });
}

void Session::FlushChanges(ThreadContext& thread) {
  for (Window* w : thread.windows_)
    if (w->changed()) {
      w->ClearChanged();
      screen_->OnWindowChanged(*w);
    }
}

void Session::Park(ThreadContext& thread) {
  FlushChanges(thread);
  thread.waiting_ = true;
  --running_;
  idle_.notify_all();
  thread.wake_.wait(thread.held_, [&] { return !thread.waiting_ || closing_; });
  if (thread.contending_) {  // a yielding run waits for this hand-over
    thread.contending_ = false;
    --contenders_;
    Acquired();
  }
  if (thread.waiting_) {  // woken by the session closing
    thread.waiting_ = false;
    ++running_;
  }
}

void Session::Wake(ThreadContext& thread) {
  if (!thread.waiting_) return;
  thread.waiting_ = false;
  ++running_;
  if (!thread.contending_) {
    thread.contending_ = true;
    ++contenders_;
  }
  thread.wake_.notify_all();
}

MessageButton Session::Message(ThreadContext& thread, const MessageBoxSpec& box) {
  if (box.buttons == 0) {
    Log("message box without buttons, not shown: " + box.text);
    return kButtonNone;
  }
  if (!interactive()) {
    Log("message without a screen: " + box.caption + ": " + box.text);
    return box.default_button;
  }
  if (closing_) return box.default_button;
  FlushChanges(thread);
  if (std::optional<MessageButton> at_once = screen_->ShowMessage(box, thread.number())) return *at_once;
  thread.in_message_ = true;
  --running_;
  idle_.notify_all();
  thread.held_.unlock();
  MessageButton answer = screen_->AwaitAnswer(thread.number());
  Acquire(thread.held_);
  if (thread.in_message_) {
    thread.in_message_ = false;
    ++running_;
  }
  return answer;
}

void Session::ResumeFromMessage(int number) {
  std::unique_lock<std::mutex> lock(lock_, std::defer_lock);
  Acquire(lock);
  auto it = threads_.find(number);
  if (it == threads_.end() || !it->second->in_message_) return;
  it->second->in_message_ = false;
  ++running_;
}

bool Session::Yield(ThreadContext& thread) {
  FlushChanges(thread);
  if (contenders_.load() > 0) {
    // A plain unlock and lock would let this thread take the lock straight
    // back most of the time: step aside until a waiting thread got it.
    uint64_t seen;
    {
      std::lock_guard<std::mutex> guard(handover_mutex_);
      seen = handovers_;
    }
    // Counted before the lock is let go, so that the thread that gets in
    // steps aside for this one at its own next yield.
    ++contenders_;
    thread.held_.unlock();
    {
      std::unique_lock<std::mutex> guard(handover_mutex_);
      handover_.wait_for(guard, kHandoverBound, [&] { return handovers_ != seen; });
    }
    thread.held_.lock();
    --contenders_;
    Acquired();
  }
  return !closing_;
}

void Session::Log(const std::string& line) {
  if (log_) log_(line);
}

void Session::WindowOpened(Window& window) {
  windows_.push_back(&window);
  if (interactive()) screen_->OnWindowOpened(window);
}

void Session::WindowClosed(Window& window) {
  for (auto it = windows_.begin(); it != windows_.end(); ++it)
    if (*it == &window) {
      windows_.erase(it);
      break;
    }
  if (interactive()) screen_->OnWindowClosed(window);
}

}  // namespace koru

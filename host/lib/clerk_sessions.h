// The signed-in clerks of the browser host: one Module per clerk with its
// browser screen, its session cookie and CSRF tokens, and the outbox that
// carries the screen's JSON texts to the clerk's WebSocket without ever
// blocking the procedure thread that sends them.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "frame/module.h"

namespace koru {

class BrowserScreen;

// The screen's outbound texts. Until a socket is attached they wait here;
// the latest state of every open window and every unanswered message is
// kept, so that a page that reconnects (a reload) gets them again.
class Outbox {
 public:
  // From any thread; `deliver` of the attached socket only queues.
  void Send(std::string text);
  // A socket takes over: it first gets the open windows and messages, then
  // what waited. `deliver` must not block. Answers the attachment's number.
  uint64_t Attach(std::function<void(std::string)> deliver);
  // Texts wait again; Detach(number) only while that attachment holds.
  void Detach();
  void Detach(uint64_t attachment);
  // An answered message is not sent again on a reconnect.
  void Answered(int thread);

 private:
  std::mutex mutex_;
  std::function<void(std::string)> deliver_;
  uint64_t attachment_ = 0;
  std::deque<std::string> pending_;
  std::map<int, std::string> windows_;   // by window id, the latest "window" text
  std::map<int, std::string> messages_;  // by thread, the unanswered "message" text
};

// One signed-in clerk. Held by shared_ptr because the registry, the
// clerk's socket and the requests in flight each need it alive.
struct Clerk {
  std::string token;  // the session cookie's value
  std::string csrf;
  std::string user;
  Outbox outbox;                    // outlives the module, whose screen sends to it
  std::unique_ptr<Module> module;   // null once ended
  BrowserScreen* screen = nullptr;  // owned by the module's session
  std::atomic<int64_t> last_seen{0};
  std::atomic<bool> ended{false};
  // Closes the clerk's socket; set by the socket while attached.
  std::mutex socket_mutex;
  std::function<void()> close_socket;

  void Touch();
  std::chrono::steady_clock::duration Idle() const;
};

// The clerks by session token; thread-safe.
class ClerkSessions {
 public:
  // Adds a signed-in clerk; answers the clerks of the same user that it
  // replaces (one Module per clerk), which the caller ends.
  std::vector<std::shared_ptr<Clerk>> Add(std::shared_ptr<Clerk> clerk);
  // The clerk of a session token; counts as activity. Null when unknown.
  std::shared_ptr<Clerk> Find(const std::string& token);
  // Removes and answers the clerk, null when unknown.
  std::shared_ptr<Clerk> Remove(const std::string& token);
  // Removes and answers the clerks idle for at least `limit`.
  std::vector<std::shared_ptr<Clerk>> RemoveIdle(std::chrono::steady_clock::duration limit);
  std::vector<std::shared_ptr<Clerk>> RemoveAll();

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Clerk>> by_token_;
};

// The name of a user's work folder, one per user: letters, digits and '-'
// stay, every other byte becomes '_' and two upper-case hex digits, so no
// two names share a folder ("ANA.B" is ANA_2EB, "ANA_B" is ANA_5FB).
std::string ClerkFolderName(std::string_view user);

// Whether two secrets are equal, in time independent of where they differ.
bool SameSecret(const std::string& a, const std::string& b);

}  // namespace koru

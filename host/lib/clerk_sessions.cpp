/*
 * Passes each clerk's outbound texts to the attached socket or holds them until one attaches, and
 * keeps the registry that finds a clerk by token. Send files a copy of window and message texts as
 * it passes them on, and Attach replays those copies to a new socket before the other waiting
 * texts. Both work under the outbox's mutex, so a new text cannot slip into the middle of a
 * replay. The registry hands removed clerks back to its caller, who can end them after its lock is
 * released.
 */
#include "host/lib/clerk_sessions.h"

#include <openssl/crypto.h>

#include <nlohmann/json.hpp>

namespace koru {
namespace {

int64_t Now() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

}  // namespace

void Outbox::Send(std::string text) {
  auto json = nlohmann::json::parse(text, nullptr, false);
  std::lock_guard guard(mutex_);
  // Text that is not a JSON object is recorded in neither map but still goes out or waits.
  if (json.is_object()) {
    const std::string type = json.value("type", "");
    if (type == "window" && json.contains("window") && json["window"].is_object()) {
      windows_[json["window"].value("id", 0)] = text;
    } else if (type == "close" && json.contains("window") && json["window"].is_number_integer()) {
      windows_.erase(json["window"].get<int>());
    } else if (type == "message") {
      messages_[json.value("thread", 0)] = text;
    }
  }
  if (deliver_) {
    deliver_(std::move(text));
  } else {
    pending_.push_back(std::move(text));
  }
}

uint64_t Outbox::Attach(std::function<void(std::string)> deliver) {
  std::lock_guard guard(mutex_);
  deliver_ = std::move(deliver);
  ++attachment_;
  // The state first; then what waited that is not state (files, errors).
  for (const auto& [id, text] : windows_) deliver_(text);
  for (const auto& [thread, text] : messages_) deliver_(text);
  for (auto& text : pending_) {
    // Waiting window, close and message texts are dropped because the two maps already hold their
    // net result: a window opened and closed while detached is never sent.
    auto json = nlohmann::json::parse(text, nullptr, false);
    const std::string type = json.is_object() ? json.value("type", "") : "";
    if (type != "window" && type != "close" && type != "message") deliver_(std::move(text));
  }
  pending_.clear();
  return attachment_;
}

void Outbox::Detach() {
  std::lock_guard guard(mutex_);
  deliver_ = nullptr;
}

void Outbox::Detach(uint64_t attachment) {
  std::lock_guard guard(mutex_);
  // After a reload the new socket may attach before the old one detaches; the old number, say 1
  // against 2, no longer matches and the new socket keeps its texts.
  if (attachment == attachment_) deliver_ = nullptr;
}

void Outbox::Answered(int thread) {
  std::lock_guard guard(mutex_);
  messages_.erase(thread);
}

void Clerk::Touch() { last_seen = Now(); }

std::chrono::steady_clock::duration Clerk::Idle() const {
  return std::chrono::steady_clock::duration(Now() - last_seen.load());
}

std::vector<std::shared_ptr<Clerk>> ClerkSessions::Add(std::shared_ptr<Clerk> clerk) {
  std::vector<std::shared_ptr<Clerk>> replaced;
  std::lock_guard guard(mutex_);
  for (auto it = by_token_.begin(); it != by_token_.end();) {
    if (it->second->user == clerk->user) {
      replaced.push_back(it->second);
      it = by_token_.erase(it);
    } else {
      ++it;
    }
  }
  // A last_seen still at 0 could make the next RemoveIdle take the new clerk for long idle.
  clerk->Touch();
  by_token_[clerk->token] = std::move(clerk);
  return replaced;
}

std::shared_ptr<Clerk> ClerkSessions::Find(const std::string& token) {
  if (token.empty()) return nullptr;
  std::lock_guard guard(mutex_);
  auto it = by_token_.find(token);
  if (it == by_token_.end()) return nullptr;
  it->second->Touch();
  return it->second;
}

std::shared_ptr<Clerk> ClerkSessions::Remove(const std::string& token) {
  std::lock_guard guard(mutex_);
  auto it = by_token_.find(token);
  if (it == by_token_.end()) return nullptr;
  auto clerk = std::move(it->second);
  by_token_.erase(it);
  return clerk;
}

std::vector<std::shared_ptr<Clerk>> ClerkSessions::RemoveIdle(std::chrono::steady_clock::duration limit) {
  std::vector<std::shared_ptr<Clerk>> idle;
  std::lock_guard guard(mutex_);
  for (auto it = by_token_.begin(); it != by_token_.end();) {
    if (it->second->Idle() >= limit) {
      idle.push_back(std::move(it->second));
      it = by_token_.erase(it);
    } else {
      ++it;
    }
  }
  return idle;
}

std::vector<std::shared_ptr<Clerk>> ClerkSessions::RemoveAll() {
  std::vector<std::shared_ptr<Clerk>> all;
  std::lock_guard guard(mutex_);
  for (auto& [token, clerk] : by_token_) all.push_back(std::move(clerk));
  by_token_.clear();
  return all;
}

bool SameSecret(const std::string& a, const std::string& b) {
  // CRYPTO_memcmp needs equal lengths; the empty check keeps two missing values from matching.
  return a.size() == b.size() && !a.empty() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string ClerkFolderName(std::string_view user) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : user) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') {
      out += static_cast<char>(c);
    } else {
      out += '_';
      // For '.', 0x2E, the high half gives '2' and the low half 'E'. The unsigned loop variable
      // keeps bytes above 127 from giving a negative index.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  // No other name gives a bare "_", since the loop adds two digits after each one.
  return out.empty() ? "_" : out;
}

}  // namespace koru

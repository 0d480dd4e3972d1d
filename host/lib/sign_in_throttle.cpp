/*
 * Keeps two maps of failure records, one by upper-cased user name and one by address, each under
 * its own policy. Wait reports the longer of the two remaining waits, Failed adds a failure to
 * both records, and Succeeded erases both. Nothing here blocks: the caller asks Wait before
 * checking a password and reports the result afterwards. The public methods take the one mutex,
 * and the static helpers rely on it being held.
 */
#include "host/lib/sign_in_throttle.h"

#include <algorithm>

#include "platform/runtime/strings.h"

namespace koru {
namespace {

// Past this many remembered keys the stale ones are dropped, and then the
// oldest, so that guessing under many names cannot exhaust the memory.
constexpr size_t kMaxKeys = 10000;

// User names are looked up without regard to case: their failures count together.
std::string UserKey(std::string_view user) { return Upper(user); }

}  // namespace

SignInThrottle::SignInThrottle(ThrottlePolicy per_user, ThrottlePolicy per_address) {
  users_.policy = per_user;
  addresses_.policy = per_address;
}

SignInThrottle::Clock::duration SignInThrottle::WaitOf(Keys& keys, const std::string& key,
                                                       Clock::time_point now) {
  auto it = keys.records.find(key);
  if (it == keys.records.end()) return Clock::duration::zero();
  if (now - it->second.last_failure >= keys.policy.forget_after) {
    keys.records.erase(it);
    return Clock::duration::zero();
  }
  // Once allowed_at has passed the difference is negative, and is reported as zero.
  return std::max(Clock::duration::zero(), it->second.allowed_at - now);
}

void SignInThrottle::Fail(Keys& keys, const std::string& key, Clock::time_point now) {
  if (keys.records.size() >= kMaxKeys) Forget(keys, now);
  Record& record = keys.records[key];
  // A record just inserted has no real last_failure yet, so its age is not tested.
  if (record.failures > 0 && now - record.last_failure >= keys.policy.forget_after) record = Record{};
  ++record.failures;
  record.last_failure = now;
  const int over = record.failures - keys.policy.free_failures;
  if (over <= 0) {
    record.allowed_at = now;
    return;
  }
  Clock::duration delay = keys.policy.first_delay;
  // With the default policy the fourth failure costs 1 s, the fifth 2 s and the thirteenth 512 s;
  // the fourteenth reaches 1024 s and is cut to 900 s. Stopping at max_delay also keeps a long run
  // of failures from overflowing the delay.
  for (int i = 1; i < over && delay < keys.policy.max_delay; ++i) delay *= 2;
  record.allowed_at = now + std::min<Clock::duration>(delay, keys.policy.max_delay);
}

void SignInThrottle::Forget(Keys& keys, Clock::time_point now) {
  std::erase_if(keys.records, [&](const auto& entry) {
    return entry.second.allowed_at <= now && now - entry.second.last_failure >= keys.policy.forget_after;
  });
  // Ends strictly below the limit, leaving room for the key Fail is about to add.
  while (keys.records.size() >= kMaxKeys) {
    auto oldest = std::min_element(
        keys.records.begin(), keys.records.end(),
        [](const auto& a, const auto& b) { return a.second.last_failure < b.second.last_failure; });
    keys.records.erase(oldest);
  }
}

SignInThrottle::Clock::duration SignInThrottle::Wait(std::string_view user, std::string_view address,
                                                     Clock::time_point now) {
  std::lock_guard guard(mutex_);
  return std::max(WaitOf(users_, UserKey(user), now), WaitOf(addresses_, std::string(address), now));
}

void SignInThrottle::Failed(std::string_view user, std::string_view address, Clock::time_point now) {
  std::lock_guard guard(mutex_);
  Fail(users_, UserKey(user), now);
  Fail(addresses_, std::string(address), now);
}

void SignInThrottle::Succeeded(std::string_view user, std::string_view address) {
  std::lock_guard guard(mutex_);
  users_.records.erase(UserKey(user));
  addresses_.records.erase(std::string(address));
}

}  // namespace koru

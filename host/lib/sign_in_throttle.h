// Failed sign-ins counted per user and per address: past a few free
// failures each further attempt must wait, twice as long after every
// failure, so that passwords cannot be guessed at network speed.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace koru {

struct ThrottlePolicy {
  int free_failures = 3;  // failures in a row that cost no wait
  std::chrono::milliseconds first_delay{1000};
  std::chrono::milliseconds max_delay{15 * 60 * 1000};
  // A key with no failure for this long starts afresh.
  std::chrono::milliseconds forget_after{60 * 60 * 1000};
};

// Thread-safe; the time is always given, so that callers (and tests) own the clock.
class SignInThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  SignInThrottle(ThrottlePolicy per_user, ThrottlePolicy per_address);

  // How long an attempt for `user` from `address` must still wait; zero when
  // it may be checked now.
  Clock::duration Wait(std::string_view user, std::string_view address, Clock::time_point now);
  // A refused password: both keys count one more failure.
  void Failed(std::string_view user, std::string_view address, Clock::time_point now);
  // A signed-in user: both keys start afresh.
  void Succeeded(std::string_view user, std::string_view address);

 private:
  struct Record {
    int failures = 0;
    Clock::time_point last_failure;
    Clock::time_point allowed_at;  // no attempt before this
  };
  struct Keys {
    ThrottlePolicy policy;
    std::map<std::string, Record> records;
  };

  static Clock::duration WaitOf(Keys& keys, const std::string& key, Clock::time_point now);
  static void Fail(Keys& keys, const std::string& key, Clock::time_point now);
  static void Forget(Keys& keys, Clock::time_point now);

  std::mutex mutex_;
  Keys users_;
  Keys addresses_;
};

}  // namespace koru

// Failed sign-ins cost a growing wait per user and per address; a success
// and a long quiet start afresh. The clock is the test's own.
#include "host/lib/sign_in_throttle.h"

#include <gtest/gtest.h>

namespace koru {
namespace {

using std::chrono::milliseconds;
using Clock = SignInThrottle::Clock;

constexpr ThrottlePolicy kPolicy{.free_failures = 2,
                                 .first_delay = milliseconds(100),
                                 .max_delay = milliseconds(500),
                                 .forget_after = milliseconds(10000)};
constexpr ThrottlePolicy kLoose{.free_failures = 1000};

TEST(SignInThrottleTest, EachFailurePastTheFreeOnesDoublesTheWaitUpToTheMost) {
  SignInThrottle throttle(kPolicy, kLoose);
  const Clock::time_point t0;
  // The wait after the nth failure in a row, each failure made once the
  // previous wait is over.
  const milliseconds expected[] = {milliseconds(0),   milliseconds(0),   milliseconds(100), milliseconds(200),
                                   milliseconds(400), milliseconds(500), milliseconds(500)};
  Clock::time_point now = t0;
  for (size_t n = 0; n < std::size(expected); ++n) {
    SCOPED_TRACE(n + 1);
    ASSERT_EQ(throttle.Wait("DEMO", "10.0.0.1", now), Clock::duration::zero());
    throttle.Failed("demo", "10.0.0.1", now);  // the name in any case is the same user
    EXPECT_EQ(throttle.Wait("DEMO", "10.0.0.1", now), expected[n]);
    EXPECT_EQ(throttle.Wait("DEMO", "10.0.0.1", now + expected[n]), Clock::duration::zero());
    now += expected[n];
  }
}

TEST(SignInThrottleTest, UsersAndAddressesCountApartAndASuccessResets) {
  SignInThrottle throttle(kPolicy, kPolicy);
  const Clock::time_point t0;
  // Three failures for DEMO from three addresses: DEMO waits everywhere,
  // every address and every other user still goes ahead.
  for (const char* address : {"10.0.0.1", "10.0.0.2", "10.0.0.3"}) throttle.Failed("DEMO", address, t0);
  EXPECT_GT(throttle.Wait("DEMO", "10.0.0.9", t0), Clock::duration::zero());
  EXPECT_EQ(throttle.Wait("CONSULTA", "10.0.0.1", t0), Clock::duration::zero());

  // Three users guessed from one address: the address waits, for any user.
  for (const char* user : {"A", "B", "C"}) throttle.Failed(user, "10.0.0.7", t0);
  EXPECT_GT(throttle.Wait("VISITA", "10.0.0.7", t0), Clock::duration::zero());
  EXPECT_EQ(throttle.Wait("VISITA", "10.0.0.8", t0), Clock::duration::zero());

  throttle.Succeeded("DEMO", "10.0.0.7");
  EXPECT_EQ(throttle.Wait("DEMO", "10.0.0.9", t0), Clock::duration::zero());
  EXPECT_EQ(throttle.Wait("VISITA", "10.0.0.7", t0), Clock::duration::zero());
  // After a success the free failures are free again.
  throttle.Failed("DEMO", "10.0.0.9", t0);
  throttle.Failed("DEMO", "10.0.0.9", t0);
  EXPECT_EQ(throttle.Wait("DEMO", "10.0.0.9", t0), Clock::duration::zero());
}

TEST(SignInThrottleTest, AQuietSpellForgetsTheFailures) {
  SignInThrottle throttle(kPolicy, kLoose);
  const Clock::time_point t0;
  for (int i = 0; i < 6; ++i) throttle.Failed("DEMO", "10.0.0.1", t0);
  EXPECT_EQ(throttle.Wait("DEMO", "10.0.0.1", t0), kPolicy.max_delay);
  const Clock::time_point later = t0 + kPolicy.forget_after;
  EXPECT_EQ(throttle.Wait("DEMO", "10.0.0.1", later), Clock::duration::zero());
  throttle.Failed("DEMO", "10.0.0.1", later);
  EXPECT_EQ(throttle.Wait("DEMO", "10.0.0.1", later), Clock::duration::zero()) << "one failure is free again";
}

}  // namespace
}  // namespace koru

// Long runs: the hand-over of the module lock at a yield, the progress
// window with its Cancel button, and a run ended by its closing session.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/session_fixture.h"
#include "platform/classlib/progress_window.h"

namespace koru {
namespace {

using std::chrono::milliseconds;

class LongRunTest : public testing::SessionFixture {
 protected:
  // Waits (without the session lock) until `counter` reaches `at_least`.
  static bool ReachedWithin(const std::atomic<long>& counter, long at_least, milliseconds bound) {
    auto until = std::chrono::steady_clock::now() + bound;
    while (counter.load() < at_least)
      if (std::chrono::steady_clock::now() > until)
        return false;
      else
        std::this_thread::sleep_for(milliseconds(1));
    return true;
  }
  // Ends the session on another thread; false when it did not end in time.
  bool EndSession() {
    std::promise<void> ended;
    std::future<void> done = ended.get_future();
    std::thread closer([&] {
      session_.reset();
      ended.set_value();
    });
    bool in_time = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!in_time) std::abort();  // its threads would keep the test from ending
    closer.join();
    return in_time;
  }
};

TEST_F(LongRunTest, AThreadWaitingForTheLockGetsItAtTheNextYield) {
  std::atomic<long> yields{0};
  std::atomic<bool> stop{false};
  procedures_.Register("Test:Run", [&](ThreadContext& t, const ProcedureArgs&) {
    while (!stop.load()) {
      ++yields;
      t.session().Yield(t);
    }
  });
  procedures_.Start(*session_, "Test:Run");
  ASSERT_TRUE(ReachedWithin(yields, 10, milliseconds(5000)));
  // How many yields pass between asking for the lock and getting it. The
  // run is between two yields when the lock is asked for, so the waiter is
  // in at the one it is heading for. A waiter that is itself held up by the
  // machine between reading the count and asking may see more, now and then.
  constexpr int kTries = 300;
  int at_next_yield = 0;
  for (int i = 0; i < kTries; ++i) {
    long asked = yields.load();
    auto lock = session_->Lock();
    if (yields.load() - asked <= 1) ++at_next_yield;
  }
  stop = true;
  screen_->Settle();
  EXPECT_GE(at_next_yield, kTries * 95 / 100);
}

TEST_F(LongRunTest, TwoYieldingRunsTakeTurns) {
  std::mutex order_mutex;
  std::vector<char> order;  // who ran between two yields
  std::atomic<long> started{0};
  auto run = [&](char who) {
    return [&, who](ThreadContext& t, const ProcedureArgs&) {
      ++started;
      while (started.load() < 2) t.session().Yield(t);
      for (int i = 0; i < 200; ++i) {
        {
          std::lock_guard<std::mutex> guard(order_mutex);
          order.push_back(who);
        }
        t.session().Yield(t);
      }
    };
  };
  procedures_.Register("Test:A", run('A'));
  procedures_.Register("Test:B", run('B'));
  procedures_.Start(*session_, "Test:A");
  procedures_.Start(*session_, "Test:B");
  ASSERT_TRUE(screen_->Settle());
  ASSERT_EQ(order.size(), 400u);
  // While both run, neither goes on for more than one row at a time.
  size_t both_until = 0;
  for (size_t i = 0, a = 0, b = 0; i < order.size(); ++i) {
    (order[i] == 'A' ? a : b)++;
    if (a == 200 || b == 200) {
      both_until = i;
      break;
    }
  }
  int longest = 0, streak = 0;
  for (size_t i = 0; i < both_until; ++i) {
    streak = (i > 0 && order[i] == order[i - 1]) ? streak + 1 : 1;
    longest = std::max(longest, streak);
  }
  EXPECT_GT(both_until, 300u);
  EXPECT_LE(longest, 2);
}

// A run that shows its progress per row until Yield tells it to stop.
struct ProgressRun {
  std::atomic<long> rows{0};
  bool cancelled = false;
  bool ended_by_yield = false;

  void operator()(ThreadContext& t) {
    ProgressWindow progress(t, "Generando Novedades");
    for (long i = 1; i <= 10'000'000; ++i) {
      rows = i;
      progress.Show(static_cast<int>(i % 101), "procesando " + std::to_string(i % 101));
      if (!progress.Yield()) {
        ended_by_yield = true;
        break;
      }
    }
    cancelled = progress.cancelled();
  }
};

TEST_F(LongRunTest, CancelPressedMidRunIsSeenAtTheNextYield) {
  ProgressRun run;
  procedures_.Register("Test:Run", [&](ThreadContext& t, const ProcedureArgs&) { run(t); });
  procedures_.Start(*session_, "Test:Run");
  ASSERT_TRUE(ReachedWithin(run.rows, 50, milliseconds(5000)));
  // What the screen sees mid-run: one row's percentage and text together.
  {
    auto lock = session_->Lock();
    std::vector<Window*> open = session_->OpenWindows();
    ASSERT_EQ(open.size(), 1u);
    Window& w = *open.back();
    EXPECT_EQ(w.title, "Generando Novedades");
    std::string percent = w[kProgressPercentControl].value_text;
    int bar = w[kProgressBarControl].progress;
    EXPECT_EQ(percent, std::to_string(bar) + " %");
    EXPECT_EQ(w[kProgressTextControl].value_text, "procesando " + std::to_string(bar));
    EXPECT_EQ(w[kProgressCancelControl].text, "Cancelar");
  }
  ASSERT_EQ(screen_->PressDuringRun("Generando", kProgressCancelControl), "");
  ASSERT_TRUE(screen_->Settle());
  // The run goes on between the look above and the press, so only the end
  // is certain: it stopped at a yield, cancelled, long before its last row.
  EXPECT_TRUE(run.ended_by_yield);
  EXPECT_TRUE(run.cancelled);
  EXPECT_LT(run.rows.load(), 10'000'000);
  EXPECT_TRUE(screen_->WindowTitles().empty());
}

TEST_F(LongRunTest, AClosingSessionEndsTheRunAtItsNextYield) {
  struct Case {
    const char* how;
    bool through_progress_window;
  };
  for (const Case& c : {Case{"plain yield", false}, Case{"progress window", true}}) {
    SCOPED_TRACE(c.how);
    if (!session_) {  // the previous case ended it: a new session on the same screen setup
      auto screen = std::make_unique<ScriptedScreen>([](const std::string& line) { ADD_FAILURE() << line; });
      screen_ = screen.get();
      session_ = std::make_unique<Session>(std::move(screen), nullptr);
      screen_->Attach(*session_);
      session_->SetProcedures(&procedures_);
    }
    ProgressRun progress_run;
    std::atomic<long> rows{0};
    bool told_closing = false;
    procedures_.Register("Test:Run", [&](ThreadContext& t, const ProcedureArgs&) {
      if (c.through_progress_window) return progress_run(t);
      while (rows.load() < 10'000'000) {
        ++rows;
        if (!t.session().Yield(t)) {
          told_closing = true;
          break;
        }
      }
    });
    procedures_.Start(*session_, "Test:Run");
    ASSERT_TRUE(ReachedWithin(c.through_progress_window ? progress_run.rows : rows, 50, milliseconds(5000)));
    ASSERT_TRUE(EndSession());
    if (c.through_progress_window) {
      EXPECT_TRUE(progress_run.ended_by_yield);
      EXPECT_FALSE(progress_run.cancelled);
      EXPECT_LT(progress_run.rows.load(), 10'000'000);
    } else {
      EXPECT_TRUE(told_closing);
    }
  }
}

TEST(UnattendedRunTest, AProgressWindowWithoutAScreenOpensNothingAndGoesOn) {
  std::vector<std::string> log;
  ProcedureTable procedures;
  bool went_on = false;
  procedures.Register("Test:Run", [&](ThreadContext& t, const ProcedureArgs&) {
    ProgressWindow progress(t, "Generando Novedades");
    progress.Show(40, "procesando PEREZ ANA");
    went_on = progress.Yield() && progress.Yield();
  });
  Session session(nullptr, nullptr);
  session.SetProcedures(&procedures);
  session.SetLogSink([&](const std::string& line) { log.push_back(line); });
  procedures.Start(session, "Test:Run");
  ASSERT_TRUE(session.WaitIdle(5000));
  EXPECT_TRUE(went_on);
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace koru

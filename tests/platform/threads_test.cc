#include "platform/threads.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/clocks.h"
#include "platform/errors.h"

namespace {

using namespace std::chrono_literals;

// Waits until `done` holds, polling; false after a generous limit (a failure, not a timing).
template <typename Condition>
bool eventually(Condition done) {
  auto limit = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

struct Progress {
  std::atomic<uint64_t> main{0};
  std::atomic<uint64_t> helper{0};
  bool both_moved_since(uint64_t main_before, uint64_t helper_before) const {
    return main.load() != main_before && helper.load() != helper_before;
  }
  // True once neither counter moved over a few polls in a row.
  bool settled() const {
    for (int quiet = 0; quiet < 3; ++quiet) {
      uint64_t m = main.load(), h = helper.load();
      std::this_thread::sleep_for(5ms);
      if (m != main.load() || h != helper.load()) return false;
    }
    return true;
  }
};

// The calling thread is the main thread; a helper joins; a third thread holds and resumes
// them. Returns 0 or the number of the step that failed.
int hold_scenario() {
  set_helper_clock(performance_counter);
  if (!prepare_main_thread_hold()) return 1;
  Progress progress;
  std::atomic<bool> stop{false};
  std::atomic<int> failed{0};
  std::thread helper([&] {
    join_main_thread_hold();
    while (!stop.load(std::memory_order_relaxed)) progress.helper.fetch_add(1);
  });
  std::thread controller([&] {
    auto step = [&](int number, bool ok) {
      if (!ok && failed.load() == 0) failed.store(number);
      return ok;
    };
    if (step(2, eventually([&] { return progress.both_moved_since(0, 0); })) &&
        (hold_main_thread(), step(3, eventually([&] { return progress.settled(); })))) {
      uint64_t m = progress.main.load(), h = progress.helper.load();
      std::this_thread::sleep_for(50ms);
      step(4, progress.main.load() == m && progress.helper.load() == h);
      resume_main_thread();
      step(5, eventually([&] { return progress.both_moved_since(m, h); }));
      hold_main_thread();
      step(6, eventually([&] { return progress.settled(); }));
      m = progress.main.load(), h = progress.helper.load();
      end_main_thread_holds();
      step(7, eventually([&] { return progress.both_moved_since(m, h); }));
      // After the end, a hold has no effect.
      hold_main_thread();
      m = progress.main.load(), h = progress.helper.load();
      step(8, eventually([&] { return progress.both_moved_since(m, h); }));
    }
    stop.store(true);
  });
  while (!stop.load(std::memory_order_relaxed)) progress.main.fetch_add(1);
  controller.join();
  helper.join();
  if (failed.load() != 0) return failed.load();
  // The held time was measured for the main thread's timers.
  return thread_held_ticks() > 0 ? 0 : 9;
}

TEST(MainThreadHold, HoldsTheMainThreadWithItsHelpersUntilResumedOrEnded) {
  EXPECT_EXIT(std::exit(hold_scenario()), ::testing::ExitedWithCode(0), "");
}

int current_nice() {
  errno = 0;
  return getpriority(PRIO_PROCESS, 0);
}

// Lowering priorities is open to every user; each case runs in a child of its own since a
// lowered priority cannot be raised again.
struct Lowering {
  bool set_class;
  uint32_t priority_class;
  bool set_thread;
  int thread_priority;
  int policy;       // expected scheduling policy
  bool from_idle;   // the expected nice value counts from 19 (the idle class), else from the start
  int nice_change;  // clamped at 19
};

int lowering_scenario(const Lowering& c) {
  int before = current_nice();
  if (c.set_class && !set_priority_class(c.priority_class)) return 1;
  if (c.set_thread && !set_current_thread_priority(c.thread_priority)) return 2;
  if (sched_getscheduler(0) != c.policy) return 3;
  int expected = (c.from_idle ? 19 : before) + c.nice_change;
  if (expected > 19) expected = 19;
  return current_nice() == expected ? 0 : 4;
}

TEST(Priorities, LoweringMapsOntoNiceValuesAndTheIdlePolicy) {
  const Lowering CASES[] = {
      {true, IDLE_PRIORITY_CLASS, false, 0, SCHED_IDLE, true, 0},
      {true, IDLE_PRIORITY_CLASS, true, THREAD_PRIORITY_HIGHEST, SCHED_IDLE, true, -4},
      {true, IDLE_PRIORITY_CLASS, true, THREAD_PRIORITY_LOWEST, SCHED_IDLE, true, 0},
      {false, 0, true, THREAD_PRIORITY_BELOW_NORMAL, SCHED_OTHER, false, 2},
      {false, 0, true, THREAD_PRIORITY_LOWEST, SCHED_OTHER, false, 4},
      {false, 0, true, THREAD_PRIORITY_IDLE, SCHED_IDLE, true, 0},
      {false, 0, true, THREAD_PRIORITY_NORMAL, SCHED_OTHER, false, 0},
  };
  for (const Lowering& c : CASES)
    EXPECT_EXIT(std::exit(lowering_scenario(c)), ::testing::ExitedWithCode(0), "")
        << "class " << c.priority_class << " thread " << c.thread_priority;
}

// An ordinary user may not raise a priority: run as the unprivileged account when root.
int raising_scenario() {
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 10;
  rlimit limit;
  // The soft limit lets a user take nice values down to 20 - limit: the highest thread priority
  // (4 below the current value) must lie beyond it.
  if (getrlimit(RLIMIT_NICE, &limit) == 0 &&
      (limit.rlim_cur == RLIM_INFINITY ||
       limit.rlim_cur >= static_cast<rlim_t>(20 - (current_nice() - 4))))
    return 11;
  int before = current_nice();
  if (set_priority_class(HIGH_PRIORITY_CLASS) || last_error() != ERROR_ACCESS_DENIED) return 1;
  if (set_current_thread_priority(THREAD_PRIORITY_HIGHEST) || last_error() != ERROR_ACCESS_DENIED)
    return 2;
  if (set_priority_class(0x1234) || last_error() != ERROR_INVALID_PARAMETER) return 3;
  raise_current_thread_to_highest();  // takes what is allowed and does not fail
  return current_nice() == before ? 0 : 4;
}

TEST(Priorities, ARaiseAnOrdinaryUserMayNotMakeIsAccessDenied) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(raising_scenario());
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 10) GTEST_SKIP() << "cannot run as the unprivileged account 65534";
  if (WEXITSTATUS(status) == 11) GTEST_SKIP() << "this user may raise priorities (RLIMIT_NICE)";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "step that failed";
}

}  // namespace

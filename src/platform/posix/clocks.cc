// The time stamp counter, CLOCK_MONOTONIC as the performance counter, and the sums of the
// search's helper threads.
#include "platform/clocks.h"

#include <sys/prctl.h>
#include <time.h>

#include <cerrno>

#include "platform/posix/errno_map.h"
#include "platform/posix/helper_clock.h"

std::atomic<int64_t (*)()> g_helper_clock{nullptr};
std::atomic<int64_t> g_helper_work_ticks{0};
std::atomic<int64_t> g_helper_wait_ticks{0};
thread_local constinit volatile int64_t g_thread_held_ticks = 0;

namespace {

// A process may have the instruction disabled (PR_SET_TSC), and then it faults: the counter
// counts as unreadable instead.
bool counter_enabled() {
#if defined(__x86_64__) || defined(__i386__)
  int mode = 0;
  if (prctl(PR_GET_TSC, &mode, 0, 0, 0) != 0) return true;
  return mode == PR_TSC_ENABLE;
#else
  return false;
#endif
}

}  // namespace

extern const bool g_time_stamp_counter_readable = counter_enabled();

bool time_stamp_counter_readable() {
  return g_time_stamp_counter_readable;
}

bool performance_frequency(int64_t* frequency) {
  timespec resolution;
  if (clock_getres(CLOCK_MONOTONIC, &resolution) != 0) {
    set_last_error_from_errno(errno);
    return false;
  }
  *frequency = 1000000000;
  return true;
}

int64_t performance_counter() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void set_helper_clock(int64_t (*clock)()) {
  g_helper_clock.store(clock, std::memory_order_relaxed);
}

int64_t helper_work_ticks() {
  return g_helper_work_ticks.load(std::memory_order_relaxed);
}

int64_t helper_wait_ticks() {
  return g_helper_wait_ticks.load(std::memory_order_relaxed);
}

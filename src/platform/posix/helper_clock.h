// Measurement of the search's helper threads for the clocks of platform/clocks.h: an interval
// begun with the clock in force and added to one of two sums. Nothing is read while no clock
// is set.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/clocks.h"

extern std::atomic<int64_t (*)()> g_helper_clock;
extern std::atomic<int64_t> g_helper_work_ticks;
extern std::atomic<int64_t> g_helper_wait_ticks;

struct HelperInterval {
  int64_t (*clock)();
  int64_t start;
};

// The time a thread is held by a duty cycle is no work: the readings leave it out.
inline HelperInterval begin_helper_interval() {
  int64_t (*clock)() = g_helper_clock.load(std::memory_order_relaxed);
  return {clock, clock ? clock() - g_thread_held_ticks : 0};
}

inline void end_helper_interval(const HelperInterval& interval, std::atomic<int64_t>& sum) {
  if (interval.clock)
    sum.fetch_add(interval.clock() - g_thread_held_ticks - interval.start,
                  std::memory_order_relaxed);
}

// The accumulating timers of the statistics report (/Y) and the clock they read.
//
// A timer holds the sum of its closed intervals in clock ticks: a start subtracts the clock's
// reading, a stop adds it. Callers test statistics_on() first and call nothing otherwise, so a
// run without /Y pays one load and one branch per place:
//
//   if (statistics_on()) run_timer(TIMER_GREP, TIMER_START);
//
// A started timer is stopped once and never started again while it runs; different timers may
// run at the same time. A timer that run_timer drives has one writing thread; work spread over
// threads adds its intervals with add_timer_interval instead (the delays of the duty cycle do).
// The work of the directory search's helper threads is measured by the platform layer with the
// same clock (platform/clocks.h) and added to the gather time in the report.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/clocks.h"

// In the order of the report.
enum StatTimerId {
  TIMER_GATHER,
  TIMER_FRAGMENTS,
  TIMER_FORMAT,
  TIMER_SORT,
  TIMER_PRINT,
  TIMER_FTP_CONNECT,
  TIMER_FTP_SCAN,
  TIMER_DELAYS,
  TIMER_READ,
  TIMER_MD5,
  TIMER_CRC,
  TIMER_SHA1,
  TIMER_SHA224,
  TIMER_SHA256,
  TIMER_SHA384,
  TIMER_SHA512,
  TIMER_GREP,
  TIMER_COUNT
};

enum TimerAction { TIMER_START, TIMER_STOP };

// Statistics types: off, the first available clock (before the set-up only), the time stamp
// counter, the performance counter, the system time.
constexpr int STATS_OFF = 0;
constexpr int STATS_AUTOMATIC = 1;
constexpr int STATS_TIME_STAMP = 2;
constexpr int STATS_PERFORMANCE = 3;
constexpr int STATS_SYSTEM_TIME = 4;

struct StatTimer {
  std::atomic<int64_t> ticks{0};
};

struct StatisticsClock {
  std::atomic<int> type{STATS_OFF};  // 2, 3 or 4 after the set-up when statistics are on
  uint64_t frequency = 0;            // ticks per second
};

extern StatTimer g_stat_timers[TIMER_COUNT];
extern StatisticsClock g_stat_clock;

// Builds without the timer calls (for measuring what they cost) define MOLQUEN_NO_TIMERS:
// every guarded call then compiles away, and /Y reports nothing.
#ifdef MOLQUEN_NO_TIMERS
constexpr bool statistics_on() {
  return false;
}
#else
inline bool statistics_on() {
  return g_stat_clock.type.load(std::memory_order_relaxed) != STATS_OFF;
}
#endif

// Fills `*reading` with the current reading of a clock other than the time stamp counter. For a
// type that is no clock it prints "molquen(line): Unexpected statistic type n" on standard
// error, switches statistics off and returns false.
bool read_other_clock(int type, int64_t* reading);

// Fills `*reading` with the chosen clock's current reading; false as read_other_clock.
inline bool read_clock(int64_t* reading) {
  int type = g_stat_clock.type.load(std::memory_order_relaxed);
  if (type != STATS_TIME_STAMP) return read_other_clock(type, reading);
  *reading = read_time_stamp_counter();
  return true;
}

// Starts or stops a timer: one clock reading and one addition. The reading leaves out the time that
// the calling thread was held by a duty cycle, which the delays line reports: a timer measures
// work, also when a hold falls inside its interval.
// A hold that comes between the reading of the clock and of the held time would count on the
// wrong side of the reading: the pair is read again then.
inline void run_timer(StatTimerId timer, TimerAction action) {
  int64_t now, held;
  do {
    held = thread_held_ticks();
    if (!read_clock(&now)) return;
  } while (held != thread_held_ticks());
  now -= held;
  std::atomic<int64_t>& ticks = g_stat_timers[timer].ticks;
  ticks.store(ticks.load(std::memory_order_relaxed) + (action == TIMER_START ? -now : now),
              std::memory_order_relaxed);
}

// Adds an interval measured elsewhere (two read_clock readings on the thread that did the work)
// to a timer, atomically: for work that runs on several threads at once, such as digests
// computed in parallel, each thread measures its own part and adds it here. A timer that takes
// such intervals takes no run_timer calls.
inline void add_timer_interval(StatTimerId timer, int64_t ticks) {
  g_stat_timers[timer].ticks.fetch_add(ticks, std::memory_order_relaxed);
}

/*
 * Holds the statistics globals and the slower path of read_clock, for clocks other than the time
 * stamp counter.
 */
#include "diag/stat_timers.h"

#include <cstdio>

#include "platform/clocks.h"
#include "platform/time.h"

StatTimer g_stat_timers[TIMER_COUNT];
StatisticsClock g_stat_clock;

bool read_other_clock(int type, int64_t* reading) {
  switch (type) {
    case STATS_PERFORMANCE:
      *reading = performance_counter();
      return true;
    case STATS_SYSTEM_TIME:
      *reading = static_cast<int64_t>(system_time_as_filetime());
      return true;
    default: {
      std::fprintf(stderr, "%s(%u): Unexpected statistic type %u\n", "molquen", __LINE__,
                   static_cast<unsigned>(type));
      // With the type off, statistics_on() turns false and later guarded calls skip the clock.
      g_stat_clock.type.store(STATS_OFF, std::memory_order_relaxed);
      return false;
    }
  }
}

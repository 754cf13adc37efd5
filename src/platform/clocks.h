// The clocks that measure how long work takes: the processor's time stamp counter, the
// performance counter, and the time the directory search spends on its helper threads.
#pragma once
#include <cstdint>

// True when the processor has a time stamp counter that this process may read.
bool time_stamp_counter_readable();
// The time stamp counter (the rdtsc instruction); 0 where it cannot be read. Inline: the
// statistics read it around every field of the listing.
extern const bool g_time_stamp_counter_readable;
inline int64_t read_time_stamp_counter() {
#if defined(__x86_64__) || defined(__i386__)
  if (g_time_stamp_counter_readable) return static_cast<int64_t>(__builtin_ia32_rdtsc());
#endif
  return 0;
}

// The frequency of the performance counter in ticks per second (QueryPerformanceFrequency);
// false with the last error set when the system has no such counter.
bool performance_frequency(int64_t* frequency);
// The performance counter (QueryPerformanceCounter): a monotonic count in nanoseconds.
int64_t performance_counter();

// The directory search reads statuses and whole folders ahead on helper threads. When a clock
// is set, each helper measures the time of its own work with it, and the searching thread the
// time it waits for a helper; nullptr (the default) measures nothing. Set before any search.
void set_helper_clock(int64_t (*clock)());
// The ticks of that clock during which the calling thread was held by a duty cycle
// (hold_main_thread, platform/threads.h), measured by the hold itself: a timer that subtracts
// it from its readings stops while its thread is held.
extern thread_local constinit volatile int64_t g_thread_held_ticks;
inline int64_t thread_held_ticks() {
  return g_thread_held_ticks;
}
// The clock ticks that the helpers spent on their work, and that the searching thread spent
// waiting for a helper, so far.
int64_t helper_work_ticks();
int64_t helper_wait_ticks();

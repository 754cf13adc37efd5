// The delay thread runs the main thread for the run time and holds it for the sleep time, over
// and over until the process ends; the main thread's helpers are held with it. The thread runs
// at the highest priority allowed so that its timing holds while the listing keeps the
// processors busy.
#include "control/duty_cycle.h"

#include "cmdline/settings.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "diag/stat_timers.h"
#include "platform/errors.h"
#include "platform/threads.h"

namespace {

[[noreturn]] void fail(const char* format) {
  print_message(format, format_system_error(last_error()));
  fatal_exit();
}

// The delays timer gets each hold as one closed interval, so that the report, which the main
// thread may print at any moment of the cycle, never reads a timer that is running.
void delay_thread(void*) {
  raise_current_thread_to_highest();
  for (;;) {
    resume_main_thread();
    sleep_milliseconds(g_settings.duty_run_ms);
    int64_t start = 0, end = 0;
    bool timed = statistics_on() && read_clock(&start);
    hold_main_thread();
    sleep_milliseconds(g_settings.duty_sleep_ms);
    if (timed && read_clock(&end)) add_timer_interval(TIMER_DELAYS, end - start);
  }
}

}  // namespace

void set_up_delay_and_priorities() {
  if (g_settings.duty_run_ms != 0) {
    if (!prepare_main_thread_hold()) fail("Thread error for delay: %s\n");
    if (!start_thread(delay_thread, nullptr)) fail("Error creating delay thread: %s\n");
  }
  if (g_settings.has_priority_class && !set_priority_class(g_settings.priority_class))
    fail("Error setting priority class: %s\n");
  if (g_settings.has_thread_priority && !set_current_thread_priority(g_settings.thread_priority))
    fail("Error setting main thread priority: %s\n");
}

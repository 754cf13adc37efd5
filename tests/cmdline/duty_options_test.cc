/*
 * Checks the options for the statistics clock and for the duty cycle with its priorities. Each row
 * gives the words of a command line and either a settings field with its expected value or the
 * message of the refusal. The rows count on starting from fresh settings: /Y alone must give 1 and
 * /Y twice 0, whatever ran before.
 */
#include <gtest/gtest.h>

#include "cmdline/settings.h"
#include "option_test_support.h"
#include "platform/threads.h"

namespace {

using option_test::OptionTest;

// Makes a function that reads the field when called, so the value is the one left after the
// options were parsed. The 64-bit result keeps 4294967295 positive.
#define FIELD(expr) []() -> int64_t { return static_cast<int64_t>(g_settings.expr); }

using DutyOptions = OptionTest;

TEST_F(DutyOptions, StatisticsClocks) {
  check_fields({
      {{"/Y"}, FIELD(stats_timer), 1},
      {{"/Y", "/Y"}, FIELD(stats_timer), 0},
      {{"/Y:T"}, FIELD(stats_timer), 2},
      {{"/Yp"}, FIELD(stats_timer), 3},
      {{"/Y:s"}, FIELD(stats_timer), 4},
      // /Y toggles: a forced clock becomes off, and off becomes the first available clock.
      {{"/Y:S", "/Y"}, FIELD(stats_timer), 0},
      {{"/Y:S", "/Y", "/Y"}, FIELD(stats_timer), 1},
  });
}

// The same word can mean different things by position: HIGH in third place is a process class, in
// fourth place the thread priority ABOVE_NORMAL. An empty third place leaves the class unset.
TEST_F(DutyOptions, DutyCycleAndPriorities) {
  check_fields({
      {{"/D:100,900"}, FIELD(duty_run_ms), 100},
      {{"/D:100,900"}, FIELD(duty_sleep_ms), 900},
      {{"/D:4294967295,0"}, FIELD(duty_run_ms), 4294967295},
      {{"/D:0,100"}, FIELD(duty_run_ms), 0},
      {{"/D:100,900"}, FIELD(has_priority_class), 0},
      {{"/D:1,2,idle"}, FIELD(priority_class), IDLE_PRIORITY_CLASS},
      {{"/D:1,2,Realtime"}, FIELD(priority_class), REALTIME_PRIORITY_CLASS},
      {{"/D:1,2,HIGH,LOWEST"}, FIELD(priority_class), HIGH_PRIORITY_CLASS},
      {{"/D:1,2,HIGH,LOWEST"}, FIELD(thread_priority), THREAD_PRIORITY_LOWEST},
      {{"/D:1,2,,HIGHEST"}, FIELD(has_priority_class), 0},
      {{"/D:1,2,,HIGHEST"}, FIELD(thread_priority), THREAD_PRIORITY_HIGHEST},
      {{"/D:1,2,,high"}, FIELD(thread_priority), THREAD_PRIORITY_ABOVE_NORMAL},
      {{"/D:1,2,,low"}, FIELD(thread_priority), THREAD_PRIORITY_BELOW_NORMAL},
      {{"/D:1,2,,REALTIME"}, FIELD(thread_priority), THREAD_PRIORITY_TIME_CRITICAL},
      {{"/D:1,2,,IDLE"}, FIELD(thread_priority), THREAD_PRIORITY_IDLE},
      {{"/D:1,2,NORMAL,NORMAL"}, FIELD(has_thread_priority), 1},
      // The other /D: forms still work beside it.
      {{"/D:C"}, FIELD(echo_arguments), 1},
      {{"/D:!2=5,35"}, FIELD(errorlevel_code_count), 2},
  });
}

// The text after the third comma is taken whole, so "LOWEST,X" is refused as one word. Both times
// stop at 4294967295, one below the refused 4294967296. "/D:5" has no comma and is therefore read
// as a debug letter.
TEST_F(DutyOptions, RefusedValues) {
  check_refusals({
      {{"/Y:Q"}, "Illegal argument: /Y:Q\n"},
      {{"/Y:TS"}, "Illegal argument: /Y:TS\n"},
      {{"/D:1,2,SLOW"}, "Illegal priority class: SLOW\n"},
      {{"/D:100,900,HIGHEST"}, "Illegal priority class: HIGHEST\n"},
      {{"/D:1,2,IDLE,HIGHES"}, "Illegal priority class: HIGHES\n"},
      {{"/D:1,2,IDLE,LOWEST,X"}, "Illegal priority class: LOWEST,X\n"},
      {{"/D:1,2,IDLE,"}, "Illegal priority class: \n"},
      {{"/D:99999999999,1"}, "Expected /D:run,sleep: 99999999999,1\n"},
      {{"/D:1,4294967296"}, "Expected /D:run,sleep: 1,4294967296\n"},
      {{"/D:,5"}, "Expected /D:run,sleep: ,5\n"},
      {{"/D:5,"}, "Expected /D:run,sleep: 5,\n"},
      {{"/D:1,2x"}, "Expected /D:run,sleep: 1,2x\n"},
      {{"/D:-1,2"}, "Expected /D:run,sleep: -1,2\n"},
      {{"/D:5"}, "Illegal debug type: 5\n"},
  });
}

}  // namespace

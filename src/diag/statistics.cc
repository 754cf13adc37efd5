/*
 * Chooses the clock that times a run's work and prints the times as a table. set_up_clock has to
 * run first: it picks one tick source, stores its frequency in g_stat_clock, hands the same source
 * to the directory helpers and hooks the grep timer into the matcher. The timers in g_stat_timers
 * hold raw ticks, which print_statistics turns into microseconds with the stored frequency.
 * Numbers travel as plain decimal strings, which statistics_number groups for the user's locale
 * just before print_line writes them.
 */
#include "diag/statistics.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "cmdline/settings.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "control/locale_setup.h"
#include "control/memory.h"
#include "diag/stat_timers.h"
#include "match/regex.h"
#include "platform/clocks.h"
#include "platform/errors.h"
#include "platform/locale.h"
#include "platform/registry.h"
#include "platform/time.h"

namespace {

const char PROCESSOR_KEY[] = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
constexpr size_t NUMBER_SIZE = 64;

// The processor speed in megahertz from the registry; false when it cannot be read (a speed
// of 0 would make every time infinite, so it counts as unreadable too).
bool processor_megahertz(uint32_t* megahertz) {
  RegistryKey* key = nullptr;
  if (registry_open_key(HKEY_LOCAL_MACHINE_ROOT, PROCESSOR_KEY, false, &key) != ERROR_SUCCESS)
    return false;
  uint32_t type = REG_NONE, size = sizeof *megahertz;
  // The size goes in as the room available and is checked again below, together with the type, so
  // a value of another shape is never taken for a speed.
  uint32_t status = registry_query_value(key, "~MHz", &type, megahertz, &size);
  registry_close_key(key);
  return status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof *megahertz &&
         *megahertz != 0;
}

// A FILETIME counts units of 100 nanoseconds, so this clock belongs with the frequency of
// 10,000,000 that set_up_clock passes.
int64_t system_time_ticks() {
  return static_cast<int64_t>(system_time_as_filetime());
}

void grep_timer(bool start) {
  if (statistics_on()) run_timer(TIMER_GREP, start ? TIMER_START : TIMER_STOP);
}

// The helpers of the directory search measure their work with the clock of the report; the
// matcher, which knows nothing of the statistics, runs the grep timer through its hook.
void choose(int type, uint64_t frequency, int64_t (*clock)()) {
  g_stat_clock.frequency = frequency;
  g_stat_clock.type.store(type, std::memory_order_relaxed);
  set_helper_clock(clock);
  regex_timer_hook = grep_timer;
}

bool digest_wanted(ChecksumKind kind) {
  return g_settings.checksums[kind];
}

// Whether a timer's line is printed.
bool line_shown(int timer) {
  switch (timer) {
    case TIMER_FRAGMENTS:
      return g_settings.fragment_display != 0;
    // The connect time decides for both FTP lines, so the scan line is left out too when no
    // connect time was recorded.
    case TIMER_FTP_CONNECT:
    case TIMER_FTP_SCAN:
      return g_stat_timers[TIMER_FTP_CONNECT].ticks.load(std::memory_order_relaxed) != 0;
    case TIMER_DELAYS:
      return g_settings.duty_run_ms != 0;
    case TIMER_READ:
      return digest_wanted(CHECKSUM_MD5) || digest_wanted(CHECKSUM_CRC32);
    case TIMER_MD5:
      return digest_wanted(CHECKSUM_MD5);
    case TIMER_CRC:
      return digest_wanted(CHECKSUM_CRC32);
    case TIMER_SHA1:
      return digest_wanted(CHECKSUM_SHA1);
    case TIMER_SHA224:
      return digest_wanted(CHECKSUM_SHA224);
    case TIMER_SHA256:
      return digest_wanted(CHECKSUM_SHA256);
    case TIMER_SHA384:
      return digest_wanted(CHECKSUM_SHA384);
    case TIMER_SHA512:
      return digest_wanted(CHECKSUM_SHA512);
    case TIMER_GREP:
      return g_stat_timers[TIMER_GREP].ticks.load(std::memory_order_relaxed) != 0;
    default:
      return true;
  }
}

// Indexed by timer number, so the order has to follow the TIMER_ constants; the assertion below
// checks the count alone. Each label is padded to the 24 columns that print_line reserves, which
// keeps the numbers aligned.
const char* const TIMER_LABELS[] = {
    "Time to gather data:    ", "Time to get fragments:  ", "Time to format output:  ",
    "Time to sort output:    ", "Time to print output:   ", "Time to connect FTP:    ",
    "Time to scan FTP:       ", "Time waiting for delays:", "Time to read file data: ",
    "Time to MD5 files:      ", "Time to CRC files:      ", "Time to SHA1 files:     ",
    "Time to SHA224 files:   ", "Time to SHA256 files:   ", "Time to SHA384 files:   ",
    "Time to SHA512 files:   ", "Time to grep:           ",
};
static_assert(sizeof TIMER_LABELS / sizeof TIMER_LABELS[0] == TIMER_COUNT, "a label per timer");

// The ticks a timer's line reports. The gather time is the work of every thread that gathers:
// the walker's own intervals without the time it waited for a helper, plus the helpers' work.
int64_t reported_ticks(int timer) {
  int64_t ticks = g_stat_timers[timer].ticks.load(std::memory_order_relaxed);
  // With 900 ticks on the walker, 300 of them spent waiting, and 1000 ticks of helper work, the
  // line reports 1600. Work done in parallel adds up, so the figure can exceed the elapsed time.
  if (timer == TIMER_GATHER) ticks += helper_work_ticks() - helper_wait_ticks();
  return ticks;
}

const char* grouped(const char* digits, char* out) {
  return statistics_number(digits, g_settings.thousands_separator, out, NUMBER_SIZE);
}

void print_line(const char* label, const char* digits, const char* unit) {
  char number[NUMBER_SIZE];
  paging_check(0);
  std::printf("%-24s%15s%s\n", label, grouped(digits, number), unit);
}

}  // namespace

const char* statistics_number(const char* digits, bool grouped, char* out, size_t size) {
  // The plain digits are stored first, so the early returns below hand back a finished number.
  bounded_format(out, size, "%s", digits);
  if (!grouped) return out;
  char formatted[NUMBER_SIZE];
  if (format_locale_number(digits, formatted, sizeof formatted) == 0) return out;
  const char* separator = g_locale_formats.decimal_separator;
  if (separator == nullptr || *separator == '\0') separator = ".";
  // In a format with two decimals, 1234567 may come back as 1,234,567.00; the cut leaves
  // 1,234,567.
  char* cut = std::strstr(formatted, separator);
  if (cut != nullptr) *cut = '\0';
  bounded_format(out, size, "%s", formatted);
  return out;
}

bool time_stamp_counter_usable() {
  uint32_t megahertz;
  // The counter is read only once it is known to be readable, and a reading of 0 counts as
  // unusable. The speed is fetched here just as a test; set_up_clock reads it again for its value.
  return time_stamp_counter_readable() && read_time_stamp_counter() != 0 &&
         processor_megahertz(&megahertz);
}

void set_up_clock() {
  int type = g_settings.stats_timer;
  if (type == STATS_OFF) return;
  if (type == STATS_AUTOMATIC || type == STATS_TIME_STAMP) {
    uint32_t megahertz;
    if (time_stamp_counter_usable() && processor_megahertz(&megahertz)) {
      // At 4300 MHz the product is 4,300,000,000, which exceeds 32 bits, hence the widening before
      // the multiplication.
      choose(STATS_TIME_STAMP, static_cast<uint64_t>(megahertz) * 1000000, read_time_stamp_counter);
      return;
    }
    if (type == STATS_TIME_STAMP) {
      print_message("The time stamp counter is not available.\nTry /Y:P or /Y:S:\n");
      fatal_exit();
    }
  }
  // An automatic choice that found no usable time stamp counter continues here, while a forced one
  // has already taken the fatal exit.
  if (type == STATS_AUTOMATIC || type == STATS_PERFORMANCE) {
    int64_t frequency;
    if (performance_frequency(&frequency)) {
      choose(STATS_PERFORMANCE, static_cast<uint64_t>(frequency), performance_counter);
      return;
    }
    if (type == STATS_PERFORMANCE) {
      print_message("The performance counter is not available.\nTry /Y or /Y:S: %s\n",
                    format_system_error(last_error()));
      fatal_exit();
    }
  }
  choose(STATS_SYSTEM_TIME, 10000000, system_time_ticks);
}

void print_statistics() {
  if (!statistics_on()) return;
  int type = g_stat_clock.type.load(std::memory_order_relaxed);
  const char* frequency_label = type == STATS_TIME_STAMP    ? "Time stamp frequency:"
                                : type == STATS_PERFORMANCE ? "Performance frequency:"
                                                            : "Systemtime frequency:";
  char digits[NUMBER_SIZE];
  paging_check(0);
  std::printf("\n");
  bounded_format(digits, sizeof digits, "%" PRIu64, g_stat_clock.frequency);
  print_line(frequency_label, digits, "hz");
  // At 3,000,000,000 hz this is 3000, so 6,000,000 ticks print as 2000 us.
  double ticks_per_microsecond = static_cast<double>(g_stat_clock.frequency) * 0.000001;
  for (int timer = 0; timer < TIMER_COUNT; ++timer) {
    if (!line_shown(timer)) continue;
    double microseconds = static_cast<double>(reported_ticks(timer)) / ticks_per_microsecond;
    // Rounding to a whole number gives the plain digits, with an optional minus, that
    // statistics_number expects.
    bounded_format(digits, sizeof digits, "%.0f", microseconds);
    print_line(TIMER_LABELS[timer], digits, "us");
  }
  bounded_format(digits, sizeof digits, "%" PRIu64, g_memory.peak);
  print_line("Max memory allocated:   ", digits, "");
}

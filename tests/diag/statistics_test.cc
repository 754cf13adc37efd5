/*
 * Checks the timing report that print_statistics writes to standard output, the number formatting
 * it uses, and how the timers react to an unknown clock type. The fixture loads the C locale,
 * clears the settings and timers, and sets a clock of 10,000,000 ticks per second. Tests then
 * store tick counts directly in g_stat_timers instead of measuring, so the printed times are
 * predictable. The report depends on global state throughout, which is why the fixture also clears
 * it afterwards.
 */
#include "diag/statistics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "cmdline/settings.h"
#include "control/console_output.h"
#include "control/memory.h"
#include "diag/stat_timers.h"
#include "platform/clocks.h"
#include "platform/locale.h"

namespace {

class StatisticsReport : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* value = std::getenv("LC_ALL");
    saved_locale_ = value ? value : "";
    had_locale_ = value != nullptr;
    setenv("LC_ALL", "C", 1);
    // Has to follow the setenv, because the grouping commas expected below come from the locale
    // loaded here.
    load_user_locale();
    g_settings = Settings();
    for (StatTimer& timer : g_stat_timers) timer.ticks.store(0);
    g_stat_clock.type.store(STATS_SYSTEM_TIME);
    // Makes one microsecond equal to 10 ticks.
    g_stat_clock.frequency = 10000000;
    g_output.lines_written = 0;
  }
  void TearDown() override {
    g_stat_clock.type.store(STATS_OFF);
    for (StatTimer& timer : g_stat_timers) timer.ticks.store(0);
    g_settings = Settings();
    if (had_locale_)
      setenv("LC_ALL", saved_locale_.c_str(), 1);
    else
      unsetenv("LC_ALL");
    load_user_locale();
  }
  static std::string report() {
    ::testing::internal::CaptureStdout();
    print_statistics();
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
  }
  // Right-aligns the number in 15 columns: "10,000,000" gets 5 blanks. A number longer than 15
  // characters would make the unsigned subtraction wrap.
  static std::string line(const char* label, const std::string& number, const char* unit) {
    std::string padded = std::string(15 - number.size(), ' ') + number;
    return std::string(label) + padded + unit + "\n";
  }
  std::string saved_locale_;
  bool had_locale_ = false;
};

TEST_F(StatisticsReport, AlwaysShownLinesInOrderWithGroupedMicroseconds) {
  // 100-ns ticks: 12,345,678 ticks are 1,234,567.8 us, printed rounded.
  g_stat_timers[TIMER_GATHER].ticks.store(12345678 - helper_work_ticks() + helper_wait_ticks());
  // 26 ticks are 2.6 us and print as 3, while the 4 ticks below are 0.4 us and print as 0. The
  // line for a zero time is still shown.
  g_stat_timers[TIMER_FORMAT].ticks.store(26);
  g_stat_timers[TIMER_SORT].ticks.store(4);
  g_stat_timers[TIMER_PRINT].ticks.store(10000000);
  std::string peak = std::to_string(g_memory.peak);
  char grouped[64];
  EXPECT_EQ(report(), "\n" + line("Systemtime frequency:   ", "10,000,000", "hz") +
                          line("Time to gather data:    ", "1,234,568", "us") +
                          line("Time to format output:  ", "3", "us") +
                          line("Time to sort output:    ", "0", "us") +
                          line("Time to print output:   ", "1,000,000", "us") +
                          line("Max memory allocated:   ",
                               statistics_number(peak.c_str(), true, grouped, sizeof grouped), ""));
}

TEST_F(StatisticsReport, ConditionalLines) {
  struct Case {
    void (*arrange)();
    const char* shown;   // labels that must appear
    const char* absent;  // labels that must not
  };
  // Each arrange function changes only globals, so it needs no captures and converts to a plain
  // function pointer. FTP connect time alone brings both FTP lines, but scan time alone brings
  // neither. A CRC32 or MD5 checksum adds the file reading line, SHA256 does not.
  const Case CASES[] = {
      {[] {}, "", "fragments|FTP|delays|read|MD5|CRC|SHA|grep"},
      {[] { g_settings.fragment_display = 2; }, "Time to get fragments:", ""},
      {[] { g_stat_timers[TIMER_FTP_CONNECT].ticks.store(5); },
       "Time to connect FTP:|Time to scan FTP:", ""},
      {[] { g_stat_timers[TIMER_FTP_SCAN].ticks.store(5); }, "", "FTP"},
      {[] { g_settings.duty_run_ms = 100; }, "Time waiting for delays:", ""},
      {[] { g_settings.checksums[CHECKSUM_CRC32] = true; },
       "Time to read file data:|Time to CRC files:", "MD5"},
      {[] { g_settings.checksums[CHECKSUM_MD5] = true; }, "Time to read file data:|MD5", "CRC"},
      {[] { g_settings.checksums[CHECKSUM_SHA256] = true; },
       "Time to SHA256 files:", "read|SHA1 |SHA224|SHA384|SHA512"},
      {[] { g_stat_timers[TIMER_GREP].ticks.store(1); }, "Time to grep:", ""},
  };
  for (const Case& c : CASES) {
    SetUp();
    c.arrange();
    std::string text = report();
    std::string shown = c.shown, absent = c.absent;
    // An empty pattern matches any text, so it has to be skipped: as an absent pattern it would
    // fail for each report.
    if (!shown.empty()) {
      EXPECT_TRUE(std::regex_search(text, std::regex(shown))) << text;
    }
    if (!absent.empty()) {
      EXPECT_FALSE(std::regex_search(text, std::regex(absent))) << text;
    }
  }
}

TEST_F(StatisticsReport, NumbersWithoutSeparatorsAndWhenGroupingFails) {
  char out[64];
  EXPECT_STREQ(statistics_number("1234567", false, out, sizeof out), "1234567");
  EXPECT_STREQ(statistics_number("-1234567", true, out, sizeof out), "-1,234,567");
  EXPECT_STREQ(statistics_number("999", true, out, sizeof out), "999");
  // Text that is not a number comes back unchanged instead of failing.
  EXPECT_STREQ(statistics_number("12x", true, out, sizeof out), "12x");
  g_settings.thousands_separator = false;
  // The 42 characters are the newline, a label of 24, the number field of 15 and the unit of 2.
  EXPECT_EQ(report().substr(0, 42), "\nSystemtime frequency:          10000000hz");
}

TEST_F(StatisticsReport, NothingWhileOff) {
  g_stat_clock.type.store(STATS_OFF);
  EXPECT_EQ(report(), "");
}

TEST(StatTimers, UnexpectedClockTypeSwitchesStatisticsOff) {
  g_stat_timers[TIMER_SORT].ticks.store(42);
  // An unknown type is found when a timer is started. The timer must then report it, switch
  // statistics off and leave the 42 ticks as they were.
  g_stat_clock.type.store(7);
  ::testing::internal::CaptureStderr();
  run_timer(TIMER_SORT, TIMER_START);
  std::string message = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::regex_match(message, std::regex("molquen\\([0-9]+\\): Unexpected statistic "
                                                   "type 7\n")))
      << message;
  EXPECT_FALSE(statistics_on());
  EXPECT_EQ(g_stat_timers[TIMER_SORT].ticks.load(), 42);
  // This test has no fixture, so it clears the timer itself for the tests that follow.
  g_stat_timers[TIMER_SORT].ticks.store(0);
}

}  // namespace

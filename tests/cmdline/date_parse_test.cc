/*
 * Checks the date parser at three levels: single date texts, whole range texts up to their closing
 * bracket, and the options that store ranges in the global settings. The first two levels run
 * tables of cases through parse_date_text and read_date_range. The day order and, for ranges, the
 * current time are passed in, so those results do not depend on the day of the run. The option
 * tests change g_settings, so their fixture resets it around each test.
 */
#include "cmdline/date_parse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "cmdline/settings.h"
#include "control/memory.h"
#include "platform/time.h"

namespace {

// Builds an expected FILETIME through the platform's own conversion. A failed conversion marks the
// test as failed but does not stop it; ASSERT_TRUE could not be used in a function that returns a
// value.
uint64_t at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  SystemTime t = calendar_time(year, month, day, hour, minute, second);
  uint64_t value = 0;
  EXPECT_TRUE(system_time_to_filetime(&t, &value));
  return value;
}

// All 64 bits set, a value no accepted case expects, so one number can mark a refusal.
constexpr uint64_t NO_VALUE = ~uint64_t{0};

struct DateTextCase {
  const char* text;
  bool range_end;
  int order;
  uint64_t expected;  // NO_VALUE: refused
};

// Parts that a text leaves out are filled from the start or the end of the span it names:
// "2011-03-07@16" gives 16:00:00, while "2011-03-08@12" with range_end gives 12:59:59.
TEST(DateText, Table) {
  const DateTextCase cases[] = {
      {"3/7/2011", false, DATE_MONTH_DAY_YEAR, at(2011, 3, 7)},
      {"7.3.2011", false, DATE_DAY_MONTH_YEAR, at(2011, 3, 7)},
      {"2011-03-07", false, DATE_MONTH_DAY_YEAR, at(2011, 3, 7)},  // four digits: y-m-d
      {"2011-03-07", false, DATE_DAY_MONTH_YEAR, at(2011, 3, 7)},
      {"2011-03-07@16", false, DATE_MONTH_DAY_YEAR, at(2011, 3, 7, 16)},
      {"2011-03-07@16:30", false, DATE_MONTH_DAY_YEAR, at(2011, 3, 7, 16, 30)},
      {"2011-03-07@16:30:15", false, DATE_MONTH_DAY_YEAR, at(2011, 3, 7, 16, 30, 15)},
      {"2011-03-08@12", true, DATE_MONTH_DAY_YEAR, at(2011, 3, 8, 12, 59, 59)},
      {"2011-03-08", true, DATE_MONTH_DAY_YEAR, at(2011, 3, 8, 23, 59, 59)},
      {"2012-02-29", false, DATE_MONTH_DAY_YEAR, at(2012, 2, 29)},
      {"129000000000000000", false, DATE_MONTH_DAY_YEAR, 129000000000000000ULL},  // raw
      {"2011-02-30", false, DATE_MONTH_DAY_YEAR, NO_VALUE},                       // no 30 February
      {"2011-02-29", false, DATE_MONTH_DAY_YEAR, NO_VALUE},
      {"4/31/2011", false, DATE_MONTH_DAY_YEAR, NO_VALUE},
      {"13/1/2011", false, DATE_MONTH_DAY_YEAR, NO_VALUE},
      {"1/32/2011", false, DATE_MONTH_DAY_YEAR, NO_VALUE},
      {"1/1/1599", false, DATE_MONTH_DAY_YEAR, NO_VALUE},
      {"1/1/1600", false, DATE_MONTH_DAY_YEAR, NO_VALUE},  // before the first FILETIME year
      {"2011-03-07@24", false, DATE_MONTH_DAY_YEAR, NO_VALUE},
      {"2011-03-07@1:60", false, DATE_MONTH_DAY_YEAR, NO_VALUE},
      {"2011-03", false, DATE_MONTH_DAY_YEAR, NO_VALUE},
      {"2011-03-07@1:2:3:4", false, DATE_MONTH_DAY_YEAR, NO_VALUE},
      {"2011-03-07x", false, DATE_MONTH_DAY_YEAR, NO_VALUE},
      {"2011--03-07", false, DATE_MONTH_DAY_YEAR, NO_VALUE},
      {"", false, DATE_MONTH_DAY_YEAR, NO_VALUE},
      {"99999999999999999999", false, DATE_MONTH_DAY_YEAR, NO_VALUE},  // past 64 bits
  };
  for (const DateTextCase& c : cases) {
    // Preset so that the last check also shows that a refused text leaves no date behind in the
    // output.
    uint64_t value = NO_VALUE;
    bool accepted = parse_date_text(c.text, c.range_end, c.order, &value);
    EXPECT_EQ(accepted, c.expected != NO_VALUE) << c.text;
    EXPECT_EQ(value, c.expected) << c.text;
  }
}

struct DateRangeCase {
  const char* text;
  DateRangeStatus status;
  uint64_t low;
  uint64_t high;
  char field;
  bool one_of;
  const char* bad;  // the refused piece
};

// Day counts start from midnight, not from the clock's 14:30: "-7]" runs from 3 May 00:00 to the
// last tick of 10 May, while "-7," ends at 14:30. After an absolute first date the second offset
// counts from that date, so "2011-03-07,+2]" ends with 9 March. "+1]" is accepted although its low
// end lies one tick above its high end.
TEST(DateRange, Table) {
  // Adding a day and taking off 1 gives the last tick of a date, 9999999 ticks after its 23:59:59.
  // An end written out as a date is expected at 23:59:59 exactly.
  const uint64_t day = FILETIME_DAY;
  const uint64_t today = at(2024, 5, 10);
  const uint64_t now = at(2024, 5, 10, 14, 30);
  const DateClock clock = {now, DATE_MONTH_DAY_YEAR};
  const uint64_t march7 = at(2011, 3, 7);
  const DateRangeCase cases[] = {
      {"]", DATE_RANGE_OK, today, today + day - 1, 'W', false, nullptr},
      {"?a]", DATE_RANGE_OK, today, today + day - 1, 'A', true, nullptr},
      {"C-1]", DATE_RANGE_OK, today - day, today + day - 1, 'C', false, nullptr},
      {"-7]", DATE_RANGE_OK, today - 7 * day, today + day - 1, 'W', false, nullptr},
      {"+1]", DATE_RANGE_OK, today + day, today + day - 1, 'W', false, nullptr},
      {"-7,]", DATE_RANGE_OK, today - 7 * day, now, 'W', false, nullptr},
      {"-7,-1]", DATE_RANGE_OK, today - 7 * day, today - 1, 'W', false, nullptr},
      {"-3,2011-03-08]", DATE_RANGE_OK, today - 3 * day, at(2011, 3, 8, 23, 59, 59), 'W', false,
       nullptr},
      {"3/7/2011]", DATE_RANGE_OK, march7, march7 + day - 1, 'W', false, nullptr},
      {"2011-03-07@16]", DATE_RANGE_OK, at(2011, 3, 7, 16), march7 + day - 1, 'W', false, nullptr},
      {"2011-03-07,2011-03-08@12]", DATE_RANGE_OK, march7, at(2011, 3, 8, 12, 59, 59), 'W', false,
       nullptr},
      {"2011-03-07,]", DATE_RANGE_OK, march7, now, 'W', false, nullptr},
      {"2011-03-07,+2]", DATE_RANGE_OK, march7, march7 + 3 * day - 1, 'W', false, nullptr},
      {"w2011-03-07@8,+0]", DATE_RANGE_OK, at(2011, 3, 7, 8), march7 + day - 1, 'W', false,
       nullptr},
      {"129000000000000000]", DATE_RANGE_OK, 129000000000000000ULL,
       129000000000000000ULL - 129000000000000000ULL % day + day - 1, 'W', false, nullptr},
      {"-7", DATE_RANGE_UNCLOSED, 0, 0, 0, false, nullptr},
      {"2011-02-30]", DATE_RANGE_BAD_DATE, 0, 0, 0, false, "2011-02-30"},
      {"2011-03-07,2011-13-01]", DATE_RANGE_BAD_DATE, 0, 0, 0, false, "2011-13-01"},
      {"-x]", DATE_RANGE_BAD_DATE, 0, 0, 0, false, "-x"},
      {"2011-03-07,+x]", DATE_RANGE_BAD_DATE, 0, 0, 0, false, "+x"},
  };
  for (const DateRangeCase& c : cases) {
    RangeFilter range;
    std::string_view bad;
    DateRangeStatus status = read_date_range(c.text, clock, &range, &bad);
    EXPECT_EQ(status, c.status) << c.text;
    // Needed before the next check: a case expected to succeed has a null `bad`, which must not be
    // compared as text if the parser refuses it.
    if (status != c.status) continue;
    if (status == DATE_RANGE_BAD_DATE) {
      EXPECT_EQ(bad, c.bad) << c.text;
    }
    if (status != DATE_RANGE_OK) continue;
    EXPECT_EQ(static_cast<uint64_t>(range.low), c.low) << c.text;
    EXPECT_EQ(static_cast<uint64_t>(range.high), c.high) << c.text;
    EXPECT_EQ(range.time_field, c.field) << c.text;
    EXPECT_EQ(range.one_of, c.one_of) << c.text;
  }
}

// In the table, with the month first, the same text gives 7 March; here it must give 3 July.
TEST(DateRange, DayOrderOfTheLocale) {
  const DateClock day_first = {at(2024, 5, 10), DATE_DAY_MONTH_YEAR};
  RangeFilter range;
  std::string_view bad;
  ASSERT_EQ(read_date_range("3/7/2011]", day_first, &range, &bad), DATE_RANGE_OK);
  EXPECT_EQ(static_cast<uint64_t>(range.low), at(2011, 7, 3));
}

class DateRangeOption : public ::testing::Test {
 protected:
  void SetUp() override { g_settings = Settings(); }
  // The pushed ranges are reached only through g_settings, so they are freed before the reset
  // drops the head of the list. Each `next` is taken before its node goes.
  void TearDown() override {
    while (RangeFilter* node = g_settings.date_ranges) {
      g_settings.date_ranges = node->next;
      counted_free(node);
    }
    g_settings = Settings();
  }
};

// A new range goes to the head of the list, so the second option is met first and the 2011 range
// stands behind it.
TEST_F(DateRangeOption, UtcRangesArePushedUnconvertedAndTraced) {
  g_settings.times_in_utc = true;
  g_settings.trace = true;
  testing::internal::CaptureStdout();
  parse_date_range("/[D2011-03-07]", "2011-03-07]");
  parse_date_range("/[D?c129000000000000000,]", "?c129000000000000000,]");
  std::string trace = testing::internal::GetCapturedStdout();
  ASSERT_NE(g_settings.date_ranges, nullptr);
  EXPECT_TRUE(g_settings.date_ranges->one_of);
  EXPECT_EQ(g_settings.date_ranges->time_field, 'C');
  ASSERT_NE(g_settings.date_ranges->next, nullptr);
  EXPECT_EQ(static_cast<uint64_t>(g_settings.date_ranges->next->low), at(2011, 3, 7));
  char expected[64];
  // The high end is 23:59:59 plus 9999999 ticks of 100 ns, the last tick of 7 March.
  std::snprintf(expected, sizeof expected, ">Date %016llX-%016llX\n",
                static_cast<unsigned long long>(at(2011, 3, 7)),
                static_cast<unsigned long long>(at(2011, 3, 7, 23, 59, 59) + 9999999));
  // Read and converted: the same line twice under /T:U.
  EXPECT_EQ(trace.substr(5, std::strlen(expected)), expected);
  // The first copy starts at offset 5, so a search from offset 10 can only find a second one.
  EXPECT_NE(trace.find(expected, 10), std::string::npos);
}

// Conversion leaves both 5 ticks and exactly one day of ticks as they are, so the limit itself
// still counts as small.
TEST_F(DateRangeOption, SmallValuesAreNotConverted) {
  EXPECT_EQ(local_to_utc("/[D5]", 5), 5u);
  EXPECT_EQ(local_to_utc("/[D5]", FILETIME_DAY), FILETIME_DAY);
}

// Both calls end the process, so gtest runs them in a child and matches its stderr. The messages
// are regular expressions, hence the escaped bracket. EXPECT_EXIT also demands status 3, while
// EXPECT_DEATH takes any failing end.
TEST_F(DateRangeOption, RefusalsEndTheRun) {
  EXPECT_EXIT(parse_date_range("/[D-7", "-7"), ::testing::ExitedWithCode(3),
              "Illegal date range: /\\[D-7\n");
  EXPECT_DEATH(parse_date_range("/[D2011-02-30]", "2011-02-30]"),
               "Illegal date format or values: 2011-02-30\n");
}

}  // namespace

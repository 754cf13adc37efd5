/*
 * Pins down the conversions between Unix time, FILETIME ticks of 100 ns and calendar fields, and
 * between UTC and local time. Inputs come from make_time, and text flattens a result into one
 * string so that a mismatch prints as a readable date. The zone tests share the process-wide TZ
 * variable: they pick a zone with use_zone before converting, and the fixture puts the old one
 * back. The last test runs in whatever zone the machine has.
 */
#include "platform/time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/errors.h"

namespace {

SystemTime make_time(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                     int milliseconds = 0) {
  SystemTime time = calendar_time(year, month, day, hour, minute, second);
  // Set separately because calendar_time takes no milliseconds. An out-of-range 1000 is kept as it
  // is, which RejectsInvalidDates needs.
  time.milliseconds = static_cast<uint16_t>(milliseconds);
  return time;
}

std::string text(const SystemTime& t) {
  // With a four-digit year, date and time fill the first 23 characters; the zone tests cut there
  // to leave the weekday out of the comparison.
  char out[64];
  snprintf(out, sizeof out, "%04u-%02u-%02u %02u:%02u:%02u.%03u dow %u", t.year, t.month, t.day,
           t.hour, t.minute, t.second, t.milliseconds, t.day_of_week);
  return out;
}

TEST(FiletimeTest, UnixTimesConvertBothWays) {
  struct Row {
    int64_t seconds;
    uint32_t nanoseconds;
    uint64_t filetime;
  };
  // Nanoseconds count forward from the second even before 1970: -1 s with 999999900 ns is
  // -10000000 + 9999999 ticks, one tick before the epoch.
  const Row rows[] = {
      {0, 0, FILETIME_UNIX_EPOCH},
      {1, 500, FILETIME_UNIX_EPOCH + 10000005},
      {-1, 0, FILETIME_UNIX_EPOCH - 10000000},
      {-1, 999999900, FILETIME_UNIX_EPOCH - 1},
      {-11644473600, 0, 0},
      {1000000000, 250000000, 126444736002500000ULL},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(unix_time_to_filetime(row.seconds, row.nanoseconds), row.filetime) << row.seconds;
    int64_t seconds;
    uint32_t nanoseconds;
    filetime_to_unix_time(row.filetime, &seconds, &nanoseconds);
    EXPECT_EQ(seconds, row.seconds);
    // A tick cannot hold less than 100 ns, so the expected value is cut to whole hundreds.
    EXPECT_EQ(nanoseconds, row.nanoseconds / 100 * 100);
  }
  // Out-of-range times stop at the ends of the unsigned range instead of wrapping: one second
  // before 1601 gives 0.
  EXPECT_EQ(unix_time_to_filetime(-11644473601, 0), 0u);
  EXPECT_EQ(unix_time_to_filetime(INT64_MAX, 0), UINT64_MAX);
}

TEST(FiletimeTest, SplitsIntoCalendarFields) {
  struct Row {
    uint64_t filetime;
    const char* expected;
  };
  // Weekdays count from Sunday as 0, so 1601-01-01 is a Monday. Taking 10000 ticks off the epoch
  // steps back one millisecond, and 2100 goes from 28 February to 1 March because it is no leap
  // year.
  const Row rows[] = {
      {0, "1601-01-01 00:00:00.000 dow 1"},
      {FILETIME_UNIX_EPOCH, "1970-01-01 00:00:00.000 dow 4"},
      {FILETIME_UNIX_EPOCH - 10000, "1969-12-31 23:59:59.999 dow 3"},
      {unix_time_to_filetime(951827696, 789000000), "2000-02-29 12:34:56.789 dow 2"},
      {unix_time_to_filetime(4107542400, 0), "2100-03-01 00:00:00.000 dow 1"},
  };
  for (const Row& row : rows) {
    SystemTime time;
    ASSERT_TRUE(filetime_to_system_time(row.filetime, &time));
    EXPECT_EQ(text(time), row.expected);
  }
}

TEST(CalendarTest, RoundTripsAcrossTheWholeRange) {
  SystemTime first = make_time(1601, 1, 1);
  // Starts at 1 because the expected result is 0, which an untouched variable could otherwise
  // fake.
  uint64_t filetime = 1;
  ASSERT_TRUE(system_time_to_filetime(&first, &filetime));
  EXPECT_EQ(filetime, 0u);

  SystemTime last = make_time(30827, 12, 31, 23, 59, 59, 999);
  ASSERT_TRUE(system_time_to_filetime(&last, &filetime));
  SystemTime back;
  // The last time has whole milliseconds, so 9999 more ticks stay inside .999, while 10000 would
  // begin the year 30828 and must fail.
  ASSERT_TRUE(filetime_to_system_time(filetime + 9999, &back));
  EXPECT_EQ(text(back), "30827-12-31 23:59:59.999 dow " + std::to_string(back.day_of_week));
  EXPECT_FALSE(filetime_to_system_time(filetime + 10000, &back));
  EXPECT_FALSE(filetime_to_system_time(UINT64_MAX, &back));

  // Every 997th day from the first to the last: each comes back to itself, one weekday apart
  // per day.
  uint64_t previous_days = 0;
  int previous_weekday = 1;
  for (uint64_t days = 0; days < 10670000; days += 997) {
    // A day has 864000000000 ticks, and 45296789 ms is 12:34:56.789. The value must be whole
    // milliseconds, since SystemTime keeps nothing finer and the exact comparison below would
    // fail.
    uint64_t value = days * 864000000000ULL + 45296789ULL * 10000;
    SystemTime time;
    ASSERT_TRUE(filetime_to_system_time(value, &time)) << days;
    uint64_t again = 0;
    ASSERT_TRUE(system_time_to_filetime(&time, &again)) << text(time);
    ASSERT_EQ(again, value) << text(time);
    // In the first round the difference is 0, so the weekday must be the initial 1. Later it is
    // 997 days, or 142 weeks and 3 days, which moves the weekday on by 3.
    EXPECT_EQ(time.day_of_week, (previous_weekday + (days - previous_days)) % 7) << text(time);
    previous_days = days;
    previous_weekday = time.day_of_week;
  }
}

TEST(CalendarTest, RejectsInvalidDates) {
  const SystemTime rows[] = {
      make_time(1600, 12, 31),         make_time(30828, 1, 1),
      make_time(1900, 2, 29),          make_time(2001, 2, 29),
      make_time(2021, 4, 31),          make_time(2021, 13, 1),
      make_time(2021, 0, 1),           make_time(2021, 1, 0),
      make_time(2021, 1, 1, 24),       make_time(2021, 1, 1, 0, 60),
      make_time(2021, 1, 1, 0, 0, 60), make_time(2021, 1, 1, 0, 0, 0, 1000),
  };
  for (const SystemTime& row : rows) {
    uint64_t filetime;
    // Cleared for each row so that the error of the row before cannot satisfy the check.
    set_last_error(ERROR_SUCCESS);
    EXPECT_FALSE(system_time_to_filetime(&row, &filetime)) << text(row);
    EXPECT_EQ(last_error(), ERROR_INVALID_PARAMETER);
  }
  // Counterpart of the 1900 row: a century year is a leap year only when 400 divides it.
  SystemTime leap = make_time(2000, 2, 29);
  uint64_t filetime;
  EXPECT_TRUE(system_time_to_filetime(&leap, &filetime));
}

// Runs a test under a time zone given as a POSIX rule (no tzdata needed), then restores TZ.
class TimeZoneTest : public ::testing::Test {
 protected:
  void use_zone(const char* zone) {
    setenv("TZ", zone, 1);
    // Makes the C library read TZ again; without it the earlier zone could stay in force.
    tzset();
  }
  void SetUp() override {
    const char* saved = getenv("TZ");
    had_zone_ = saved != nullptr;
    // Copied into a string because a later setenv may invalidate the pointer from getenv.
    if (had_zone_) saved_ = saved;
  }
  void TearDown() override {
    // A variable that was not set is removed rather than set to empty text, since the C library
    // treats the two differently.
    if (had_zone_) {
      setenv("TZ", saved_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  bool had_zone_ = false;
  std::string saved_;
};

TEST_F(TimeZoneTest, PerDateConversionFollowsTheRulesOfThatDate) {
  use_zone("CET-1CEST,M3.5.0,M10.5.0/3");
  struct Row {
    SystemTime utc;
    SystemTime local;
  };
  // POSIX rules count west as positive, so CET-1 is one hour ahead of UTC. On 28 March 2021 summer
  // time starts at 01:00 UTC: 00:59 becomes 01:59, and one minute later the local clock shows
  // 03:00.
  const Row rows[] = {
      {make_time(2021, 1, 15, 12, 0, 0, 250), make_time(2021, 1, 15, 13, 0, 0, 250)},
      {make_time(2021, 7, 1, 23, 30), make_time(2021, 7, 2, 1, 30)},
      {make_time(1960, 1, 1, 12, 0, 0, 999), make_time(1960, 1, 1, 13, 0, 0, 999)},
      {make_time(2021, 3, 28, 0, 59), make_time(2021, 3, 28, 1, 59)},
      {make_time(2021, 3, 28, 1, 0), make_time(2021, 3, 28, 3, 0)},
  };
  for (const Row& row : rows) {
    SystemTime local;
    ASSERT_TRUE(utc_to_local_system_time(&row.utc, &local));
    EXPECT_EQ(text(local).substr(0, 23), text(row.local).substr(0, 23)) << text(row.utc);
    SystemTime utc;
    ASSERT_TRUE(local_to_utc_system_time(&row.local, &utc));
    EXPECT_EQ(text(utc).substr(0, 23), text(row.utc).substr(0, 23)) << text(row.local);
  }
}

// The conversion on FILETIMEs gives what the conversion of their calendar split gives, to the
// tick, and fails where it fails: at the ends of the calendar, before or after the shift.
TEST_F(TimeZoneTest, FiletimeConversionIsTheConversionOfTheCalendarSplit) {
  constexpr uint64_t TICKS = 10000000;
  constexpr uint64_t HOUR = 3600 * TICKS;
  auto at = [](int year, int month, int day, int hour, int minute, int second) {
    uint64_t filetime = 0;
    SystemTime time = make_time(year, month, day, hour, minute, second);
    // The lambda returns a value, so the ASSERT macros, which need a void function, cannot be used
    // here.
    EXPECT_TRUE(system_time_to_filetime(&time, &filetime));
    return filetime;
  };
  // Values sit at both ends of the calendar and around the clock changes of the first two zones.
  // Five hours west, HOUR - 1 falls before 1601 and must fail, while 5 * HOUR + 1234567 just fits;
  // 18:00 on the last day plus 5:45 is 23:45 and fits too.
  const uint64_t times[] = {
      0,
      1,
      HOUR - 1,
      5 * HOUR + 1234567,
      at(1969, 12, 31, 23, 59, 59) + 9999999,
      at(2021, 3, 14, 6, 59, 59) + 5,
      at(2021, 3, 14, 7, 0, 0),
      at(2021, 3, 28, 0, 59, 59) + 10001,
      at(2021, 3, 28, 1, 0, 0),
      at(2021, 11, 7, 6, 0, 0) + 9999,
      at(30827, 12, 31, 18, 0, 0),
      LAST_CALENDAR_FILETIME - HOUR,
      LAST_CALENDAR_FILETIME,
      LAST_CALENDAR_FILETIME + 1,
      UINT64_MAX,
  };
  for (const char* zone :
       {"CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0", "<+0545>-5:45"}) {
    use_zone(zone);
    for (uint64_t utc : times) {
      SystemTime utc_date;
      SystemTime local_date;
      uint64_t split = 0;
      // The detour fails if the UTC date, the shift or the shifted date is out of range; the
      // direct call must fail for the same inputs.
      bool split_works = filetime_to_system_time(utc, &utc_date) &&
                         utc_to_local_system_time(&utc_date, &local_date) &&
                         system_time_to_filetime(&local_date, &split);
      uint64_t direct = 0;
      set_last_error(ERROR_SUCCESS);
      bool direct_works = utc_to_local_filetime(utc, &direct);
      ASSERT_EQ(direct_works, split_works) << zone << " " << utc;
      // The split drops ticks below a millisecond, so they are added back: of 10001 extra ticks,
      // 10000 survive as 1 ms and the remainder is 1.
      if (direct_works)
        EXPECT_EQ(direct, split + utc % 10000) << zone << " " << utc;
      else
        EXPECT_EQ(last_error(), ERROR_INVALID_PARAMETER) << zone << " " << utc;
    }
  }
}

TEST_F(TimeZoneTest, SkippedAndRepeatedLocalTimesTakeTheDaylightOffset) {
  use_zone("CET-1CEST,M3.5.0,M10.5.0/3");
  struct Row {
    SystemTime local;
    SystemTime utc;
  };
  // Both doubtful times use the summer offset of two hours, so 02:30 is 00:30 UTC. From 03:00 on
  // 31 October the offset is one hour again.
  const Row rows[] = {
      {make_time(2021, 3, 28, 2, 30), make_time(2021, 3, 28, 0, 30)},    // skipped hour
      {make_time(2021, 10, 31, 2, 30), make_time(2021, 10, 31, 0, 30)},  // repeated hour
      {make_time(2021, 10, 31, 3, 0), make_time(2021, 10, 31, 2, 0)},
  };
  for (const Row& row : rows) {
    SystemTime utc;
    ASSERT_TRUE(local_to_utc_system_time(&row.local, &utc));
    EXPECT_EQ(text(utc).substr(0, 23), text(row.utc).substr(0, 23)) << text(row.local);
  }
}

TEST_F(TimeZoneTest, InvalidInputFails) {
  use_zone("UTC0");
  SystemTime bad = make_time(2021, 2, 30);
  SystemTime out;
  EXPECT_FALSE(utc_to_local_system_time(&bad, &out));
  EXPECT_EQ(last_error(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(local_to_utc_system_time(&bad, &out));
}

TEST_F(TimeZoneTest, ZoneInformationFromTheRules) {
  use_zone("CET-1CEST,M3.5.0,M10.5.0/3");
  TimeZoneInformation info;
  uint32_t id = time_zone_information(&info);
  // Which of the two is right depends on the day the test runs.
  EXPECT_TRUE(id == TIME_ZONE_ID_STANDARD || id == TIME_ZONE_ID_DAYLIGHT);
  EXPECT_EQ(info.bias_minutes, -60);
  EXPECT_EQ(info.standard_bias_minutes, 0);
  // Added to the base bias, so summer time is -120 minutes in all; a bias is what must be added to
  // local time to get UTC.
  EXPECT_EQ(info.daylight_bias_minutes, -60);
  EXPECT_STREQ(info.standard_name, "CET");
  EXPECT_STREQ(info.daylight_name, "CEST");

  use_zone("EST5");
  // A zone without a daylight rule has no season to report, and 5 hours west is a bias of +300.
  EXPECT_EQ(time_zone_information(&info), TIME_ZONE_ID_UNKNOWN);
  EXPECT_EQ(info.bias_minutes, 300);
  EXPECT_EQ(info.daylight_bias_minutes, 0);
}

TEST(LocalFiletimeTest, CurrentOffsetRoundTrips) {
  uint64_t now = system_time_as_filetime();
  EXPECT_GT(now, FILETIME_UNIX_EPOCH);
  uint64_t local = 0;
  uint64_t back = 0;
  ASSERT_TRUE(filetime_to_local_filetime(now, &local));
  ASSERT_TRUE(local_filetime_to_filetime(local, &back));
  EXPECT_EQ(back, now);
}

}  // namespace

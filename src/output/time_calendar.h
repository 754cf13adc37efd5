// Pure date arithmetic on day counts from 1601-01-01 (day 0, a Monday), valid for every day that
// a 64-bit FILETIME can reach.
#pragma once
#include <cstdint>

// 100-ns units in one day.
constexpr uint64_t FILETIME_DAY = 864000000000ULL;

struct CalendarDate {
  uint32_t year;
  uint32_t month;  // 1 to 12
  uint32_t day;    // 1 to 31
};

struct IsoWeekDate {
  uint32_t year;     // the week-numbering year
  uint32_t week;     // 1 to 53
  uint32_t weekday;  // 1 Monday to 7 Sunday
};

// The Gregorian date of a day count (day 0 is 1601-01-01).
CalendarDate day_to_date(uint64_t day);
// The day count of a Gregorian date from 1601-01-01 on.
uint64_t date_to_day(uint32_t year, uint32_t month, uint32_t day);

bool gregorian_leap_year(uint32_t year);
// The day of the year, 1 to 366.
uint32_t day_of_year(const CalendarDate& date);
// 1 Monday to 7 Sunday.
uint32_t iso_weekday(uint64_t day);
// The ISO 8601 week date of a day count.
IsoWeekDate iso_week_date(uint64_t day);

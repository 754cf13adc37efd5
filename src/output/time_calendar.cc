#include "output/time_calendar.h"

namespace {

// The Julian day number of day 0 (1601-01-01).
constexpr int64_t JULIAN_DAY_OF_1601 = 2305814;

uint32_t days_in_year(uint32_t year) {
  return gregorian_leap_year(year) ? 366 : 365;
}

}  // namespace

CalendarDate day_to_date(uint64_t day) {
  int64_t julian = static_cast<int64_t>(day) + JULIAN_DAY_OF_1601;
  int64_t f = julian + 1401 + (((4 * julian + 274277) / 146097) * 3) / 4 - 38;
  int64_t e = 4 * f + 3;
  int64_t g = (e % 1461) / 4;
  int64_t h = 5 * g + 2;
  int64_t month = (h / 153 + 2) % 12 + 1;
  CalendarDate date;
  date.day = static_cast<uint32_t>((h % 153) / 5 + 1);
  date.month = static_cast<uint32_t>(month);
  date.year = static_cast<uint32_t>(e / 1461 - 4716 + (12 + 2 - month) / 12);
  return date;
}

uint64_t date_to_day(uint32_t year, uint32_t month, uint32_t day) {
  int64_t y = year;
  int64_t m = month;
  int64_t a = (m - 14) / 12;  // -1 for January and February, else 0
  int64_t julian = (1461 * (y + 4800 + a)) / 4 + (367 * (m - 2 - 12 * a)) / 12 -
                   (3 * ((y + 4900 + a) / 100)) / 4 + static_cast<int64_t>(day) - 32075;
  return static_cast<uint64_t>(julian - JULIAN_DAY_OF_1601);
}

bool gregorian_leap_year(uint32_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

uint32_t day_of_year(const CalendarDate& date) {
  return static_cast<uint32_t>(date_to_day(date.year, date.month, date.day) -
                               date_to_day(date.year, 1, 1)) +
         1;
}

uint32_t iso_weekday(uint64_t day) {
  return static_cast<uint32_t>(day % 7) + 1;
}

// With Y the year of the date, d its day of the year, w its weekday and j the weekday of
// 1 January: the first days of a year whose 1 January falls on Friday to Sunday belong to the
// last week of the year before; the last days before a Thursday-less week belong to week 1 of
// the next year.
IsoWeekDate iso_week_date(uint64_t day) {
  CalendarDate date = day_to_date(day);
  uint32_t y = date.year;
  uint32_t d = day_of_year(date);
  uint32_t w = iso_weekday(day);
  uint32_t j = iso_weekday(date_to_day(y, 1, 1));
  if (d <= 8 - j && j > 4) {
    bool long_year = j == 5 || (j == 6 && gregorian_leap_year(y - 1));
    return {y - 1, long_year ? 53u : 52u, w};
  }
  if (days_in_year(y) - d < 4 - w && w < 4) return {y + 1, 1, w};
  uint32_t week = (j + d - w + 6) / 7 - (j > 4 ? 1 : 0);
  return {y, week, w};
}

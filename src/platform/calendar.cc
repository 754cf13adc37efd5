// FILETIME arithmetic and the proleptic Gregorian calendar: pure computation shared by every
// backend.
#include <cstdint>

#include "platform/errors.h"
#include "platform/time.h"

namespace {

constexpr uint64_t TICKS_PER_SECOND = 10000000;
constexpr uint64_t TICKS_PER_MILLISECOND = 10000;
constexpr uint64_t TICKS_PER_DAY = 86400 * TICKS_PER_SECOND;
constexpr int64_t UNIX_EPOCH_SECONDS = 11644473600;  // 1601-01-01 to 1970-01-01
constexpr int MIN_YEAR = 1601;
constexpr int MAX_YEAR = 30827;

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
constexpr int64_t days_from_civil(int64_t year, unsigned month, unsigned day) {
  // Years are counted from March, which puts the leap day at the end; January and February belong
  // to the year before.
  year -= month <= 2 ? 1 : 0;
  // Rounds down for negative years too, so the year within the era stays in 0 to 399.
  int64_t era = (year >= 0 ? year : year - 399) / 400;
  unsigned year_of_era = static_cast<unsigned>(year - era * 400);
  // The fraction gives the days before a month counted from March as 0: for April, (153 + 2) / 5 =
  // 31.
  unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // An era of 400 years has 146097 days. For 1970-01-01 the sum is 4 * 146097 + 135080 = 719468,
  // which the shift brings to 0.
  return era * 146097 + static_cast<int64_t>(day_of_era) - 719468;
}

struct CivilDate {
  int64_t year;
  unsigned month, day;
};

// The inverse of days_from_civil, with the same eras and March-based years.
constexpr CivilDate civil_from_days(int64_t days) {
  days += 719468;
  int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  unsigned day_of_era = static_cast<unsigned>(days - era * 146097);
  // The corrections take out the leap days before dividing by 365. On the era's last day, 146096 -
  // 100 + 4 - 1 = 145999 gives year 399, where a plain division would give 400.
  unsigned year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  unsigned day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  unsigned shifted_month = (5 * day_of_year + 2) / 153;
  unsigned day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  unsigned month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  return {static_cast<int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

constexpr int64_t FIRST_DAY = days_from_civil(MIN_YEAR, 1, 1);
// The last tick before the year after MAX_YEAR begins.
constexpr uint64_t LAST_FILETIME =
    static_cast<uint64_t>(days_from_civil(MAX_YEAR + 1, 1, 1) - FIRST_DAY) * TICKS_PER_DAY - 1;
static_assert(FIRST_DAY == -134774, "1601-01-01 lies 134774 days before 1970-01-01");
static_assert(LAST_FILETIME == LAST_CALENDAR_FILETIME, "the header's bound is the calendar's");

bool is_leap_year(unsigned year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must already be in 1 to 12, as it indexes the table.
unsigned days_in_month(unsigned year, unsigned month) {
  static const unsigned DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : DAYS[month - 1];
}

}  // namespace

// Times before 1970 give negative seconds, while the nanoseconds still count forward: a filetime
// of 1 is -11644473600 seconds and 100 nanoseconds.
void filetime_to_unix_time(uint64_t filetime, int64_t* seconds, uint32_t* nanoseconds) {
  *seconds = static_cast<int64_t>(filetime / TICKS_PER_SECOND) - UNIX_EPOCH_SECONDS;
  *nanoseconds = static_cast<uint32_t>(filetime % TICKS_PER_SECOND) * 100;
}

bool filetime_to_system_time(uint64_t filetime, SystemTime* out) {
  // On failure the output is left untouched.
  if (filetime > LAST_FILETIME) {
    set_last_error(ERROR_INVALID_PARAMETER);
    return false;
  }
  int64_t days = static_cast<int64_t>(filetime / TICKS_PER_DAY);
  uint64_t ticks = filetime % TICKS_PER_DAY;
  CivilDate date = civil_from_days(days + FIRST_DAY);
  uint64_t seconds = ticks / TICKS_PER_SECOND;
  out->year = static_cast<uint16_t>(date.year);
  out->month = static_cast<uint16_t>(date.month);
  out->day = static_cast<uint16_t>(date.day);
  // Sunday is 0: day 0 gives 1, and day 6 gives 0.
  out->day_of_week = static_cast<uint16_t>((days + 1) % 7);  // 1601-01-01 was a Monday
  out->hour = static_cast<uint16_t>(seconds / 3600);
  out->minute = static_cast<uint16_t>(seconds / 60 % 60);
  out->second = static_cast<uint16_t>(seconds % 60);
  // Ticks below a millisecond are dropped, so converting back can yield an earlier time.
  out->milliseconds = static_cast<uint16_t>(ticks % TICKS_PER_SECOND / TICKS_PER_MILLISECOND);
  return true;
}

bool system_time_to_filetime(const SystemTime* in, uint64_t* out) {
  // The month is tested before days_in_month uses it. The day of the week is not looked at.
  bool valid = in->year >= MIN_YEAR && in->year <= MAX_YEAR && in->month >= 1 && in->month <= 12 &&
               in->day >= 1 && in->day <= days_in_month(in->year, in->month) && in->hour < 24 &&
               in->minute < 60 && in->second < 60 && in->milliseconds < 1000;
  if (!valid) {
    set_last_error(ERROR_INVALID_PARAMETER);
    return false;
  }
  // Not negative, because years before MIN_YEAR were refused above.
  uint64_t days = static_cast<uint64_t>(days_from_civil(in->year, in->month, in->day) - FIRST_DAY);
  uint64_t seconds = (in->hour * 60u + in->minute) * 60u + in->second;
  *out =
      days * TICKS_PER_DAY + seconds * TICKS_PER_SECOND + in->milliseconds * TICKS_PER_MILLISECOND;
  return true;
}

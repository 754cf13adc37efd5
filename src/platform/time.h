// System time, FILETIMEs and their conversion to and from local time.
#pragma once
#include <cstdint>

// 100-ns units between 1601-01-01 and 1970-01-01.
constexpr uint64_t FILETIME_UNIX_EPOCH = 116444736000000000ULL;

struct SystemTime {
  uint16_t year, month, day_of_week, day, hour, minute, second, milliseconds;
};

// The current time in UTC as a FILETIME.
uint64_t system_time_as_filetime();
// The FILETIME of a Unix time (seconds since 1970-01-01 UTC, negative before it, and the
// nanoseconds within that second): 0 for a time before 1601, the largest value past the range.
// Inline: the search converts three times of every entry.
inline uint64_t unix_time_to_filetime(int64_t seconds, uint32_t nanoseconds) {
  constexpr int64_t EPOCH_SECONDS = 11644473600;  // 1601-01-01 to 1970-01-01
  constexpr uint64_t TICKS = 10000000;            // 100-ns units a second
  constexpr uint64_t MOST_SECONDS = (UINT64_MAX - TICKS) / TICKS;
  // The seconds since 1601, taken without sign: a time before 1601 wraps past the ticks' range
  // too, so that one comparison passes every time in range.
  uint64_t since_1601 = static_cast<uint64_t>(seconds) + EPOCH_SECONDS;
  if (since_1601 <= MOST_SECONDS) return since_1601 * TICKS + nanoseconds / 100;
  return seconds < -EPOCH_SECONDS ? 0 : UINT64_MAX;
}
// The Unix time of a FILETIME: whole seconds and the nanoseconds within that second.
void filetime_to_unix_time(uint64_t filetime, int64_t* seconds, uint32_t* nanoseconds);
// UTC to local time with the offset in force now, and back. False on failure.
bool filetime_to_local_filetime(uint64_t utc, uint64_t* local);
bool local_filetime_to_filetime(uint64_t local, uint64_t* utc);
// A date and time of day as calendar fields (no weekday, no milliseconds); the values are
// taken as they are, so that system_time_to_filetime can refuse the ones out of range.
inline SystemTime calendar_time(uint32_t year, uint32_t month, uint32_t day, uint32_t hour,
                                uint32_t minute, uint32_t second) {
  SystemTime t = {};
  t.year = static_cast<uint16_t>(year);
  t.month = static_cast<uint16_t>(month);
  t.day = static_cast<uint16_t>(day);
  t.hour = static_cast<uint16_t>(hour);
  t.minute = static_cast<uint16_t>(minute);
  t.second = static_cast<uint16_t>(second);
  return t;
}
// Calendar split of a FILETIME and back. False when the value is out of range (year > 30827).
bool filetime_to_system_time(uint64_t filetime, SystemTime* out);
bool system_time_to_filetime(const SystemTime* in, uint64_t* out);
// The last FILETIME that the calendar split takes (the end of the year 30827).
constexpr uint64_t LAST_CALENDAR_FILETIME = 9223149887999999999ULL;
// Per-date conversion with the time-zone rules in force on that date. False on failure with the
// last error set.
bool utc_to_local_system_time(const SystemTime* utc, SystemTime* local);
bool local_to_utc_system_time(const SystemTime* local, SystemTime* utc);
// The conversion of utc_to_local_system_time on FILETIMEs, without the calendar split: the same
// result to the tick (the ticks below a millisecond kept) and the same failures (a time past
// the calendar before or after the shift, or one the rules cannot convert).
bool utc_to_local_filetime(uint64_t utc, uint64_t* local);

constexpr uint32_t TIME_ZONE_ID_UNKNOWN = 0;
constexpr uint32_t TIME_ZONE_ID_STANDARD = 1;
constexpr uint32_t TIME_ZONE_ID_DAYLIGHT = 2;
constexpr uint32_t TIME_ZONE_ID_INVALID = 0xFFFFFFFF;

struct TimeZoneInformation {
  int32_t bias_minutes;           // UTC = local + bias
  int32_t standard_bias_minutes;  // added to the bias in standard time
  int32_t daylight_bias_minutes;  // added to the bias in daylight time
  char standard_name[32];
  char daylight_name[32];
};
// Fills `out` for the current time zone; returns one of the TIME_ZONE_ID values.
uint32_t time_zone_information(TimeZoneInformation* out);

// The system clock and local time through the C library's time-zone rules (TZ, tzdata).
#include "platform/time.h"

#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/errors.h"

namespace {

constexpr int64_t SECONDS_PER_DAY = 86400;
constexpr int64_t UNIX_EPOCH_SECONDS = 11644473600;  // 1601-01-01 to 1970-01-01
constexpr uint64_t TICKS_PER_SECOND = 10000000;

// Reads the time-zone rules once; localtime_r does not look at TZ again afterwards. Once they
// are read, a load of the flag is all that a conversion pays.
void load_time_zone() {
  static std::atomic<bool> loaded{false};
  if (loaded.load(std::memory_order_acquire)) return;
  static std::once_flag once;
  std::call_once(once, [] {
    tzset();
    loaded.store(true, std::memory_order_release);
  });
}

// The offset east of UTC, in seconds, in force at `when`; false when the C library cannot
// convert that time.
bool local_offset_at(time_t when, long* offset, bool* daylight) {
  load_time_zone();
  struct tm local;
  if (localtime_r(&when, &local) == nullptr) return false;
  *offset = local.tm_gmtoff;
  if (daylight != nullptr) *daylight = local.tm_isdst > 0;
  return true;
}

// The offset in force now, taken once: FileTimeToLocalFileTime applies the present bias to
// every time.
long current_offset() {
  static const long offset = [] {
    long now_offset = 0;
    local_offset_at(time(nullptr), &now_offset, nullptr);
    return now_offset;
  }();
  return offset;
}

bool shift_filetime(uint64_t in, long offset_seconds, uint64_t* out) {
  int64_t ticks = static_cast<int64_t>(offset_seconds) * static_cast<int64_t>(TICKS_PER_SECOND);
  if (ticks < 0 && in < static_cast<uint64_t>(-ticks)) {
    set_last_error(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (ticks > 0 && in > UINT64_MAX - static_cast<uint64_t>(ticks)) {
    set_last_error(ERROR_INVALID_PARAMETER);
    return false;
  }
  *out = in + static_cast<uint64_t>(ticks);
  return true;
}

// The Unix seconds of a SystemTime read as UTC, and its sub-second ticks.
bool system_time_seconds(const SystemTime* time, int64_t* seconds, uint64_t* ticks) {
  uint64_t filetime;
  if (!system_time_to_filetime(time, &filetime)) return false;
  uint32_t nanoseconds;
  filetime_to_unix_time(filetime, seconds, &nanoseconds);
  *ticks = filetime % TICKS_PER_SECOND;
  return true;
}

bool system_time_from_seconds(int64_t seconds, uint64_t ticks, SystemTime* out) {
  uint64_t filetime = unix_time_to_filetime(seconds, 0);
  if (seconds < -UNIX_EPOCH_SECONDS || filetime == UINT64_MAX) {
    set_last_error(ERROR_INVALID_PARAMETER);
    return false;
  }
  return filetime_to_system_time(filetime + ticks, out);
}

// The UTC seconds of a local wall-clock time given as seconds of the same calendar read as UTC.
// The offsets a day before and a day after frame any rule change near that time. A wall-clock
// time that occurs twice (the hour repeated when the clocks go back) takes the offset before
// the change; one that the change skips takes the offset after it, as the Windows per-date
// conversion does.
bool local_seconds_to_utc(int64_t local_seconds, int64_t* utc_seconds) {
  long before = 0;
  long after = 0;
  if (!local_offset_at(static_cast<time_t>(local_seconds - SECONDS_PER_DAY), &before, nullptr) ||
      !local_offset_at(static_cast<time_t>(local_seconds + SECONDS_PER_DAY), &after, nullptr)) {
    return false;
  }
  long check = 0;
  if (local_offset_at(static_cast<time_t>(local_seconds - before), &check, nullptr) &&
      check == before) {
    *utc_seconds = local_seconds - before;
    return true;
  }
  if (local_offset_at(static_cast<time_t>(local_seconds - after), &check, nullptr) &&
      check == after) {
    *utc_seconds = local_seconds - after;
    return true;
  }
  *utc_seconds = local_seconds - after;
  return true;
}

void copy_name(char* out, size_t size, const char* name) {
  snprintf(out, size, "%s", name != nullptr ? name : "");
}

}  // namespace

uint64_t system_time_as_filetime() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return unix_time_to_filetime(now.tv_sec, static_cast<uint32_t>(now.tv_nsec));
}

bool filetime_to_local_filetime(uint64_t utc, uint64_t* local) {
  return shift_filetime(utc, current_offset(), local);
}

bool local_filetime_to_filetime(uint64_t local, uint64_t* utc) {
  return shift_filetime(local, -current_offset(), utc);
}

bool utc_to_local_system_time(const SystemTime* utc, SystemTime* local) {
  int64_t seconds;
  uint64_t ticks;
  if (!system_time_seconds(utc, &seconds, &ticks)) return false;
  long offset = 0;
  if (!local_offset_at(static_cast<time_t>(seconds), &offset, nullptr)) {
    set_last_error(ERROR_INVALID_PARAMETER);
    return false;
  }
  return system_time_from_seconds(seconds + offset, ticks, local);
}

bool utc_to_local_filetime(uint64_t utc, uint64_t* local) {
  long offset = 0;
  if (utc <= LAST_CALENDAR_FILETIME) {
    auto seconds = static_cast<int64_t>(utc / TICKS_PER_SECOND) - UNIX_EPOCH_SECONDS;
    if (local_offset_at(static_cast<time_t>(seconds), &offset, nullptr)) {
      // Seconds from 1601 on in local time: within the calendar, as the split back requires.
      int64_t local_seconds = seconds + offset + UNIX_EPOCH_SECONDS;
      uint64_t shifted = static_cast<uint64_t>(local_seconds) * TICKS_PER_SECOND;
      if (local_seconds >= 0 && shifted <= LAST_CALENDAR_FILETIME - utc % TICKS_PER_SECOND) {
        *local = shifted + utc % TICKS_PER_SECOND;
        return true;
      }
    }
  }
  set_last_error(ERROR_INVALID_PARAMETER);
  return false;
}

bool local_to_utc_system_time(const SystemTime* local, SystemTime* utc) {
  int64_t seconds;
  uint64_t ticks;
  if (!system_time_seconds(local, &seconds, &ticks)) return false;
  int64_t utc_seconds;
  if (!local_seconds_to_utc(seconds, &utc_seconds)) {
    set_last_error(ERROR_INVALID_PARAMETER);
    return false;
  }
  return system_time_from_seconds(utc_seconds, ticks, utc);
}

uint32_t time_zone_information(TimeZoneInformation* out) {
  load_time_zone();
  memset(out, 0, sizeof *out);
  time_t now = time(nullptr);
  long now_offset = 0;
  bool now_daylight = false;
  if (!local_offset_at(now, &now_offset, &now_daylight)) return TIME_ZONE_ID_INVALID;
  // The standard and daylight offsets of this year: a sample in every month finds both.
  long standard_offset = -timezone;
  long daylight_offset = standard_offset;
  bool has_daylight = false;
  for (int month = 0; month < 12; ++month) {
    long offset = 0;
    bool is_daylight = false;
    time_t sample = now + static_cast<time_t>(month) * 30 * SECONDS_PER_DAY;
    if (!local_offset_at(sample, &offset, &is_daylight)) continue;
    if (is_daylight) {
      daylight_offset = offset;
      has_daylight = true;
    } else {
      standard_offset = offset;
    }
  }
  out->bias_minutes = static_cast<int32_t>(-standard_offset / 60);
  out->standard_bias_minutes = 0;
  out->daylight_bias_minutes =
      has_daylight ? static_cast<int32_t>(-(daylight_offset - standard_offset) / 60) : 0;
  copy_name(out->standard_name, sizeof out->standard_name, tzname[0]);
  copy_name(out->daylight_name, sizeof out->daylight_name, tzname[1]);
  if (!has_daylight && !now_daylight) return TIME_ZONE_ID_UNKNOWN;
  return now_daylight ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

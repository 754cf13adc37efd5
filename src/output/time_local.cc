#include "output/time_local.h"

#include "cmdline/settings.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "control/run_clock.h"
#include "output/time_calendar.h"
#include "platform/errors.h"
#include "platform/time.h"

namespace {

constexpr uint64_t TICKS_PER_MILLISECOND = 10000;
constexpr uint64_t TICKS_PER_HOUR = 36000000000ULL;

// UTC to local time through the time-zone rules of that date, keeping the part of the input
// below one millisecond, which the calendar split drops. The platform's own rules convert
// FILETIMEs directly, to the same result.
bool convert_by_rules(uint64_t utc, uint64_t* local) {
  if (tz_utc_to_local == utc_to_local_system_time) return utc_to_local_filetime(utc, local);
  SystemTime utc_date;
  SystemTime local_date;
  uint64_t converted;
  if (!filetime_to_system_time(utc, &utc_date)) return false;
  if (!tz_utc_to_local(&utc_date, &local_date)) return false;
  if (!system_time_to_filetime(&local_date, &converted)) return false;
  *local = converted + utc % TICKS_PER_MILLISECOND;
  return true;
}

// The shifts from UTC to local time of recently converted UTC days and hours. The rules change
// at most once within a day, so when the first and the last moment of a day (or an hour)
// convert with the same shift, every moment between them does. A span is checked on its second
// use: times spread over many spans cost one conversion each, as without the cache. A day that
// holds a change of the rules is left to its hours; the days keep their shifts across years of
// times (a cache of 4096 days spans more than 11 years).
enum SpanState : uint8_t { SPAN_SEEN, SPAN_UNIFORM, SPAN_MIXED };
struct SpanShift {
  uint64_t key;              // the UTC span number plus 1; 0 for an unused entry
  uint64_t shift;            // local minus UTC in ticks, modulo 2^64
  TimeZoneConversion rules;  // the conversion the shift came from
  SpanState state;
};
constexpr size_t DAY_CACHE_SIZE = 4096;
constexpr size_t HOUR_CACHE_SIZE = 256;
SpanShift g_day_shifts[DAY_CACHE_SIZE];
SpanShift g_hour_shifts[HOUR_CACHE_SIZE];

bool span_is_uniform(uint64_t span, uint64_t ticks, uint64_t shift) {
  if (span > (UINT64_MAX - (ticks - 1)) / ticks) return false;
  uint64_t first = span * ticks;
  uint64_t last = first + (ticks - 1);
  uint64_t local;
  if (!convert_by_rules(first, &local) || local - first != shift) return false;
  return convert_by_rules(last, &local) && local - last == shift;
}

// The shift of `utc` from the cache entry of its span (`ticks` long): true with `*local` set
// when the span is known to be uniform. `*seen` tells that the entry holds this span.
bool cached_shift(SpanShift& entry, uint64_t span, uint64_t ticks, uint64_t utc, uint64_t* local,
                  bool* seen) {
  *seen = entry.key == span + 1 && entry.rules == tz_utc_to_local;
  if (!*seen) return false;
  if (entry.state == SPAN_SEEN)
    entry.state = span_is_uniform(span, ticks, entry.shift) ? SPAN_UNIFORM : SPAN_MIXED;
  if (entry.state != SPAN_UNIFORM) return false;
  *local = utc + entry.shift;
  return true;
}

bool precise_local_time(uint64_t utc, uint64_t* local) {
  uint64_t day = utc / FILETIME_DAY;
  SpanShift& day_entry = g_day_shifts[day % DAY_CACHE_SIZE];
  // Most times fall on a day known to be uniform.
  if (day_entry.key == day + 1 && day_entry.state == SPAN_UNIFORM &&
      day_entry.rules == tz_utc_to_local) {
    *local = utc + day_entry.shift;
    return true;
  }
  bool day_seen;
  if (cached_shift(day_entry, day, FILETIME_DAY, utc, local, &day_seen)) return true;
  uint64_t hour = utc / TICKS_PER_HOUR;
  SpanShift& hour_entry = g_hour_shifts[hour % HOUR_CACHE_SIZE];
  bool hour_seen = false;
  if (day_seen && cached_shift(hour_entry, hour, TICKS_PER_HOUR, utc, local, &hour_seen))
    return true;
  if (!convert_by_rules(utc, local)) return false;
  SpanShift made = {0, *local - utc, tz_utc_to_local, SPAN_SEEN};
  if (!day_seen) {
    day_entry = made;
    day_entry.key = day + 1;
  } else if (!hour_seen) {
    hour_entry = made;
    hour_entry.key = hour + 1;
  }
  return true;
}

// UTC to local time with the offset in force when the run started.
bool simple_local_time(uint64_t utc, uint64_t* local) {
  uint64_t offset = g_run_clock.local - g_run_clock.utc;  // two's complement of a signed offset
  bool ahead = g_run_clock.local >= g_run_clock.utc;
  uint64_t distance = ahead ? offset : 0 - offset;
  if ((ahead && utc > UINT64_MAX - distance) || (!ahead && utc < distance)) {
    set_last_error(ERROR_INVALID_PARAMETER);
    return false;
  }
  *local = ahead ? utc + distance : utc - distance;
  return true;
}

}  // namespace

bool to_local_time(uint64_t utc, uint64_t* local) {
  if (utc <= FILETIME_DAY) {
    set_last_error(ERROR_INVALID_PARAMETER);
  } else {
    if (g_settings.exact_local_conversion) {
      if (precise_local_time(utc, local)) return true;
      if (g_settings.show_hidden_errors)
        print_message("Can not convert to local time. Reverting to /T:L-\n%s\n",
                      format_system_error(last_error()));
    }
    if (simple_local_time(utc, local)) return true;
  }
  if (g_settings.show_hidden_errors)
    print_message("Can not convert to local time: %s\n", format_system_error(last_error()));
  return false;
}

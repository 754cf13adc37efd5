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
// at most once within a day (in every zone of the time-zone database; a hand-written TZ rule
// whose summer time begins and ends within one UTC day would show that day's times with the
// shift of its ends), so when the first and the last moment of a day (or an hour) convert with
// the same shift, every moment between them does: a span is checked on its first use, and its
// shift serves every time in it. A day that holds a change of the rules is left to its hours, an
// hour that holds one to the exact conversion of each time. The days keep their shifts across
// years of times (a cache of 16,384 days spans more than 44 years).
enum SpanState : uint8_t { SPAN_UNIFORM, SPAN_MIXED };
struct SpanShift {
  uint64_t key;              // the UTC span number plus 1; 0 for an unused entry
  uint64_t shift;            // local minus UTC in ticks, modulo 2^64
  TimeZoneConversion rules;  // the conversion the shift came from
  SpanState state;
};
constexpr size_t DAY_CACHE_SIZE = 16384;
constexpr size_t HOUR_CACHE_SIZE = 256;
SpanShift g_day_shifts[DAY_CACHE_SIZE];
SpanShift g_hour_shifts[HOUR_CACHE_SIZE];

// Checks the span `span` (`ticks` long) into `entry`: uniform with its shift when its first and
// last moments convert with the same shift, else mixed.
void check_span(SpanShift& entry, uint64_t span, uint64_t ticks) {
  entry = {span + 1, 0, tz_utc_to_local, SPAN_MIXED};
  if (span > (UINT64_MAX - (ticks - 1)) / ticks) return;
  uint64_t first = span * ticks;
  uint64_t last = first + (ticks - 1);
  uint64_t first_local;
  uint64_t last_local;
  if (!convert_by_rules(first, &first_local) || !convert_by_rules(last, &last_local)) return;
  if (first_local - first != last_local - last) return;
  entry.shift = first_local - first;
  entry.state = SPAN_UNIFORM;
}

// The cache entry of the span of `utc`, checked on its first use; true when it is uniform.
bool uniform_span(SpanShift* cache, size_t size, uint64_t ticks, uint64_t utc, SpanShift** held) {
  uint64_t span = utc / ticks;
  SpanShift& entry = cache[span % size];
  if (entry.key != span + 1 || entry.rules != tz_utc_to_local) check_span(entry, span, ticks);
  *held = &entry;
  return entry.state == SPAN_UNIFORM;
}

bool precise_local_time(uint64_t utc, uint64_t* local) {
  SpanShift* entry;
  if (uniform_span(g_day_shifts, DAY_CACHE_SIZE, FILETIME_DAY, utc, &entry) ||
      uniform_span(g_hour_shifts, HOUR_CACHE_SIZE, TICKS_PER_HOUR, utc, &entry)) {
    *local = utc + entry->shift;
    return true;
  }
  return convert_by_rules(utc, local);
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

// The conversion of a time whose day is not known to be uniform, or without the exact rules.
[[gnu::noinline]] bool convert_to_local_time(uint64_t utc, uint64_t* local) {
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

}  // namespace

bool to_local_time(uint64_t utc, uint64_t* local) {
  // Most times fall on a day known to be uniform (which the first day of all never is).
  uint64_t day = utc / FILETIME_DAY;
  const SpanShift& entry = g_day_shifts[day % DAY_CACHE_SIZE];
  if (g_settings.exact_local_conversion && entry.key == day + 1 && entry.state == SPAN_UNIFORM &&
      entry.rules == tz_utc_to_local && utc > FILETIME_DAY) {
    *local = utc + entry.shift;
    return true;
  }
  return convert_to_local_time(utc, local);
}

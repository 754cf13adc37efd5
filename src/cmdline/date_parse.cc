/*
 * Reads a date range option into a filter with inclusive low and high bounds and adds it to the
 * list in the settings. The text is split at its comma and bracket, each piece is read as a
 * relative day count, a raw number or a calendar date, and the bounds are worked out in the zone
 * of the chosen clock. Conversion to UTC comes last, so that days begin at local midnight. The run
 * clock, date order and zone settings must therefore be in place before an option is parsed.
 */
#include "cmdline/date_parse.h"

#include <cstdio>
#include <cstring>

#include "cmdline/settings.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "control/memory.h"
#include "control/run_clock.h"
#include "platform/errors.h"
#include "platform/time.h"

namespace {

enum TraceId : unsigned { TRACE_DATE_READ = 260, TRACE_DATE_UTC = 261 };

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Reads the digits at text[*at] on, saturating at a value no date part reaches.
uint32_t read_part(std::string_view text, size_t* at) {
  // Once the value reaches 100000000, further digits are consumed but not added. It stays below
  // 1000000000, which fits 32 bits, and the cursor still ends up past the whole number.
  uint32_t value = 0;
  for (; *at < text.size() && is_digit(text[*at]); ++*at)
    if (value < 100000000) value = value * 10 + static_cast<uint32_t>(text[*at] - '0');
  return value;
}

bool read_raw_number(std::string_view text, uint64_t* out) {
  uint64_t value = 0;
  for (char c : text) {
    unsigned digit = static_cast<unsigned>(c - '0');
    // Tests before multiplying, since the product itself would wrap. With value
    // 1844674407370955161 a digit of 5 still fits and 6 is refused. Callers pass digits only.
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  *out = value;
  return true;
}

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!is_digit(c)) return false;
  return true;
}

// "+n" or "-n" days; false without digits or with anything after them.
bool read_day_offset(std::string_view text, int64_t* days) {
  std::string_view digits = text.substr(1);
  if (!all_digits(digits) || digits.size() > 9) return false;
  int64_t value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  *days = text[0] == '-' ? -value : value;
  return true;
}

// Negative counts work through unsigned wraparound: adding -1 times a day modulo 2^64 subtracts
// one day.
uint64_t add_days(uint64_t time, int64_t days) {
  return time + static_cast<uint64_t>(days) * FILETIME_DAY;
}

uint64_t midnight_of(uint64_t time) {
  return time - time % FILETIME_DAY;
}
// High bounds are inclusive, so the day ends one 100 ns unit before the next midnight.
uint64_t end_of_day(uint64_t midnight) {
  return midnight + FILETIME_DAY - 1;
}

bool is_relative(std::string_view text) {
  return !text.empty() && (text[0] == '+' || text[0] == '-');
}

// The high bound of a range with a ",": empty is now, a date is read with the end flag, and
// "+m"/"-m" is the end of the day m days after `base_midnight`.
bool read_range_end(std::string_view end, uint64_t base_midnight, const DateClock& clock,
                    uint64_t* high) {
  if (end.empty()) {
    *high = clock.now;
    return true;
  }
  if (is_relative(end)) {
    int64_t days;
    if (!read_day_offset(end, &days)) return false;
    *high = end_of_day(add_days(base_midnight, days));
    return true;
  }
  return parse_date_text(end, true, clock.date_order, high);
}

}  // namespace

bool parse_date_text(std::string_view text, bool range_end, int date_order, uint64_t* out) {
  // This test comes before the date forms, so "20240310" is a raw count of 100 ns units, about two
  // seconds, and not a day in March 2024.
  if (all_digits(text)) return read_raw_number(text, out);
  if (text.size() > 4 && all_digits(text.substr(0, 4)) && !is_digit(text[4]))
    date_order = DATE_YEAR_MONTH_DAY;
  uint32_t parts[6] = {};
  int count = 0;
  size_t at = 0;
  // Each turn must begin at a digit, which refuses empty text, doubled separators and a trailing
  // one. "2024-03-10T14:30" yields five numbers.
  for (;;) {
    if (at >= text.size() || !is_digit(text[at])) return false;
    parts[count++] = read_part(text, &at);
    if (at == text.size()) break;
    if (count == 6) return false;
    ++at;  // the separator, whatever it is
  }
  if (count < 3) return false;
  uint32_t year, month, day;
  if (date_order == DATE_YEAR_MONTH_DAY) {
    year = parts[0], month = parts[1], day = parts[2];
  } else if (date_order == DATE_DAY_MONTH_YEAR) {
    day = parts[0], month = parts[1], year = parts[2];
  } else {
    month = parts[0], day = parts[1], year = parts[2];
  }
  // Missing parts are filled from the right: as a range end, "2024-03-10 14" means 14:59:59, and
  // as a start 14:00:00.
  uint32_t hour = count > 3 ? parts[3] : range_end ? 23 : 0;
  uint32_t minute = count > 4 ? parts[4] : range_end ? 59 : 0;
  uint32_t second = count > 5 ? parts[5] : range_end ? 59 : 0;
  // Two-digit years are not expanded; a year of 24 fails here.
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1600 || year > 65535 || hour > 23 ||
      minute > 59 || second > 59)
    return false;
  SystemTime calendar = calendar_time(year, month, day, hour, minute, second);
  // The calendar conversion refuses a day that the month does not have (30 February), which
  // the range checks above let through, and the years before 1601.
  return system_time_to_filetime(&calendar, out);
}

DateRangeStatus read_date_range(const char* text, const DateClock& clock, RangeFilter* out,
                                std::string_view* bad_text) {
  *out = RangeFilter();
  const char* close = std::strchr(text, ']');
  if (!close) return DATE_RANGE_UNCLOSED;
  const char* comma = std::strchr(text, ',');
  // A comma after the bracket is not part of this range.
  if (comma && comma > close) comma = nullptr;
  const char* p = text;
  // The "?" must precede the field letter; after it, "?" would be taken as the start of a date and
  // refused.
  if (*p == '?') {
    out->one_of = true;
    ++p;
  }
  out->time_field = 'W';
  char field = *p >= 'a' && *p <= 'z' ? static_cast<char>(*p - 32) : *p;
  if (p < close && (field == 'A' || field == 'C' || field == 'W')) {
    out->time_field = field;
    ++p;
  }
  std::string_view start(p, static_cast<size_t>((comma ? comma : close) - p));
  std::string_view end;
  if (comma) end = std::string_view(comma + 1, static_cast<size_t>(close - comma - 1));
  uint64_t today = midnight_of(clock.now);

  if (start.empty()) {
    out->low = static_cast<int64_t>(today);
    out->high = static_cast<int64_t>(end_of_day(today));
    return DATE_RANGE_OK;
  }
  uint64_t low;
  uint64_t base_midnight;
  if (is_relative(start)) {
    int64_t days;
    if (!read_day_offset(start, &days)) {
      *bad_text = start;
      return DATE_RANGE_BAD_DATE;
    }
    low = add_days(today, days);
    // A relative end counts from today as well: /[D-7,-1] is the week before today.
    base_midnight = today;
  } else {
    if (!parse_date_text(start, false, clock.date_order, &low)) {
      *bad_text = start;
      return DATE_RANGE_BAD_DATE;
    }
    // The low bound keeps its time of day, while the end counts from that day's midnight:
    // "2024-03-10 14:00,+2" runs from 14:00 to the end of 12 March.
    base_midnight = midnight_of(low);
  }
  // Without a comma the range ends with the day it starts on.
  uint64_t high = end_of_day(base_midnight);
  if (comma && !read_range_end(end, base_midnight, clock, &high)) {
    *bad_text = end;
    return DATE_RANGE_BAD_DATE;
  }
  out->low = static_cast<int64_t>(low);
  out->high = static_cast<int64_t>(high);
  return DATE_RANGE_OK;
}

uint64_t local_to_utc(const char* option_text, uint64_t local) {
  // Subtracting the offset of a zone east of UTC could take so small a value below zero and wrap
  // it.
  if (local <= FILETIME_DAY) return local;
  if (g_settings.exact_local_conversion) {
    SystemTime local_calendar;
    SystemTime utc_calendar;
    uint64_t whole_local;
    uint64_t utc;
    // Each step feeds the next, and a failure in one drops to the conversion below. For
    // 23:59:59.9999999 the calendar form holds .999, and the remaining 9999 units are added back.
    if (filetime_to_system_time(local, &local_calendar) &&
        system_time_to_filetime(&local_calendar, &whole_local) &&
        tz_local_to_utc(&local_calendar, &utc_calendar) &&
        system_time_to_filetime(&utc_calendar, &utc))
      return utc + (local - whole_local);  // keep the units below one millisecond
    if (g_settings.show_hidden_errors)
      print_message("Error converting local to UTC: %s. Reverting to /T:L-\n%s\n", option_text,
                    format_system_error(last_error()));
  }
  uint64_t utc;
  if (local_filetime_to_filetime(local, &utc)) return utc;
  if (g_settings.show_hidden_errors)
    print_message("Error converting local to UTC:%s\n%s\n", option_text,
                  format_system_error(last_error()));
  return local;
}

void parse_date_range(const char* option_text, const char* text) {
  DateClock clock;
  // "Today" and relative days must be counted in the same zone as the dates typed.
  clock.now = g_settings.times_in_utc ? g_run_clock.utc : g_run_clock.local;
  clock.date_order = g_settings.date_order;
  RangeFilter range;
  std::string_view bad;
  DateRangeStatus status = read_date_range(text, clock, &range, &bad);
  if (status == DATE_RANGE_UNCLOSED) usage_error("Illegal date range: %s\n", option_text);
  if (status == DATE_RANGE_BAD_DATE) {
    // The refused piece is a view into the option text without its own terminator, hence the
    // explicit length.
    print_message("Illegal date format or values: %.*s\n", static_cast<int>(bad.size()),
                  bad.data());
    fatal_exit();
  }
  if (g_settings.trace)
    std::printf("%5u>Date %016llX-%016llX\n", TRACE_DATE_READ,
                static_cast<unsigned long long>(range.low),
                static_cast<unsigned long long>(range.high));
  if (!g_settings.times_in_utc) {
    // The bounds are converted separately because their offsets can differ: under exact
    // conversion, a day on which clocks go forward an hour spans 23 hours of UTC.
    range.low = static_cast<int64_t>(local_to_utc(option_text, static_cast<uint64_t>(range.low)));
    range.high = static_cast<int64_t>(local_to_utc(option_text, static_cast<uint64_t>(range.high)));
  }
  if (g_settings.trace)
    std::printf("%5u>Date %016llX-%016llX\n", TRACE_DATE_UTC,
                static_cast<unsigned long long>(range.low),
                static_cast<unsigned long long>(range.high));
  RangeFilter* node = static_cast<RangeFilter*>(counted_alloc_zeroed(sizeof(RangeFilter)));
  *node = range;
  // Linking has to follow the copy, which sets `next` to null and would cut off the earlier
  // ranges.
  node->next = g_settings.date_ranges;
  g_settings.date_ranges = node;
}

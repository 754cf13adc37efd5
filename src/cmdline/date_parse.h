// Date ranges of /[D: absolute dates in the locale's order, raw FILETIME values, relative days
// and partial days, and their conversion from local time to UTC.
#pragma once
#include <cstdint>
#include <string_view>

struct RangeFilter;

// One day in FILETIME units (100 ns).
constexpr uint64_t FILETIME_DAY = 864000000000ULL;

// The orders of the three date numbers, as the locale (or /T:Y) gives them.
enum DateOrder { DATE_MONTH_DAY_YEAR = 0, DATE_DAY_MONTH_YEAR = 1, DATE_YEAR_MONTH_DAY = 2 };

// Reads a date text into `*out`. A text of digits only is a raw FILETIME value, returned as it
// stands. Otherwise three numbers in `date_order` (year-month-day when the text begins with
// exactly four digits), then optionally hour, minute and second, each number followed by one
// separator character of any kind. Missing time parts are 0, or 23:59:59 when `range_end`.
// Returns false for a wrong count of numbers, trailing text, a value out of range or a day that
// its month does not have; `*out` is then unchanged.
bool parse_date_text(std::string_view text, bool range_end, int date_order, uint64_t* out);

// What a date range is read against: the run's start ("now") in the zone of the range, and
// the order of date numbers.
struct DateClock {
  uint64_t now;
  int date_order;
};

enum DateRangeStatus { DATE_RANGE_OK, DATE_RANGE_UNCLOSED, DATE_RANGE_BAD_DATE };

// Reads the text after "/[D" into `out` (time_field, low, high, one_of; next is null), without
// any zone conversion. DATE_RANGE_UNCLOSED when the text has no "]"; DATE_RANGE_BAD_DATE when a
// date or day count is refused, with `*bad_text` set to the refused piece.
DateRangeStatus read_date_range(const char* text, const DateClock& clock, RangeFilter* out,
                                std::string_view* bad_text);

// The UTC value of a local FILETIME. Values of one day or less (raw or relative numbers) are
// returned unchanged. Uses the zone rules of that date unless /T:L- asked for the current
// bias; a failure is reported under /! (naming `option_text`) and falls back to the next way.
uint64_t local_to_utc(const char* option_text, uint64_t local);

// Reads the range of the option `option_text` from `text` (what follows "/[D"), traces and
// converts it, and pushes it at the head of the date ranges. Ends the run with
// "Illegal date range" (usage error) or "Illegal date format or values" (fatal exit).
void parse_date_range(const char* option_text, const char* text);

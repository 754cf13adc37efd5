// Feeds the date-range grammar any text (the first byte picks the locale's date order) and
// checks that an accepted calendar date is a real one: written back it reads as the same value.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cmdline/date_parse.h"
#include "cmdline/settings.h"
#include "platform/time.h"

namespace {

bool all_digits(const std::string& text) {
  return text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int order = data[0] % 3;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  text = text.substr(0, text.find('\0'));

  const DateClock clock = {133000000000000000ULL, order};
  RangeFilter range;
  std::string_view bad;
  DateRangeStatus status = read_date_range(text.c_str(), clock, &range, &bad);
  if ((status == DATE_RANGE_UNCLOSED) != (text.find(']') == std::string::npos)) std::abort();

  uint64_t value = 0;
  bool end = data[0] & 4;
  if (!parse_date_text(text, end, order, &value) || all_digits(text)) return 0;
  SystemTime calendar;
  if (!filetime_to_system_time(value, &calendar)) std::abort();
  // Written back in the same order (a year of five digits cannot stand first otherwise).
  unsigned first = order == DATE_DAY_MONTH_YEAR ? calendar.day : calendar.month;
  unsigned second = order == DATE_DAY_MONTH_YEAR ? calendar.month : calendar.day;
  char again[64];
  if (order == DATE_YEAR_MONTH_DAY || calendar.year < 10000)
    std::snprintf(again, sizeof again, "%04u-%u-%u@%u:%u:%u", calendar.year, calendar.month,
                  calendar.day, calendar.hour, calendar.minute, calendar.second);
  else
    std::snprintf(again, sizeof again, "%u/%u/%u@%u:%u:%u", first, second, calendar.year,
                  calendar.hour, calendar.minute, calendar.second);
  uint64_t reread = 0;
  if (!parse_date_text(again, false, order, &reread) || reread != value) std::abort();
  return 0;
}

// The user's regional settings: the date, time and number texts, the names of the days, and the
// number and byte-size formatting that follow them.
//
// The user's locale comes from the environment as the C library reads it: LC_ALL, then the
// category's own variable (LC_TIME for dates, times and day names; LC_NUMERIC for numbers), then
// LANG. The C and POSIX locales (and an unset environment) behave as English (United States):
// month-day-year, "/" between date parts, ":" between time parts, "." before decimals and ","
// between groups of three digits.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/time.h"

// The texts that `locale_info` reads. Day names are numbered 1 (Monday) to 7 (Sunday): the item
// for day n is the first item of its kind plus n - 1.
enum LocaleItem : uint32_t {
  LOCALE_DATE_ORDER = 1,  // "0" month-day-year, "1" day-month-year, "2" year-month-day
  LOCALE_DATE_SEPARATOR,  // the text between the parts of a date
  LOCALE_TIME_SEPARATOR,  // the text between hours and minutes
  LOCALE_DECIMAL_SEPARATOR,
  LOCALE_THOUSANDS_SEPARATOR,
  LOCALE_GROUPING,         // digit groups from the right, e.g. "3;0" (threes throughout)
  LOCALE_DAY_NAME_1 = 16,  // full names, Monday to Sunday
  LOCALE_SHORT_DAY_NAME_1 = 32,
  LOCALE_SHORTEST_DAY_NAME_1 = 48,
};
constexpr int LOCALE_DAYS = 7;

// Reads the user's locale from the environment again (the first use of any function below reads
// it too). Returns false when the environment names a locale that the system does not have;
// English (United States) stands in for each category that could not be loaded.
bool load_user_locale();

// Reads a text of the user's locale into `buffer` of `size` bytes. With `size` 0 nothing is
// written and the length that the text needs is returned. Returns the characters written,
// terminator included, or 0 on failure with the last error set: ERROR_INVALID_PARAMETER for an
// item that this system does not provide (there are no shortest day names here),
// ERROR_INSUFFICIENT_BUFFER when the text does not fit.
int locale_info(uint32_t item, char* buffer, int size);

// Formats `date` with a date picture in the user's locale: "d" and "dd" the day, "ddd" and "dddd"
// the short and full day name, "M" to "MMMM" the month likewise, "y", "yy" and "yyyy" the year,
// text in single quotes as it stands, any other character unchanged. Returns the characters
// written, terminator included (or needed, when `size` is 0); 0 on failure with the last error
// set (ERROR_INVALID_PARAMETER for an invalid date, ERROR_INSUFFICIENT_BUFFER).
int format_locale_date(const SystemTime* date, const char* picture, char* buffer, int size);

// Formats a number given as text ("-", digits, optionally "." and more digits) with the user's
// thousands separator and grouping, its decimal separator and two decimals (rounded half up),
// for example "1,536.00". Returns the characters written, terminator included (or needed, when
// `size` is 0); 0 on failure with the last error set (ERROR_INVALID_PARAMETER for a text that is
// no number, ERROR_INSUFFICIENT_BUFFER).
int format_locale_number(const char* number, char* buffer, int size);

// Formats an unsigned integer with the user's thousands separator and grouping and no decimals
// (a number format of no decimal digits), for example "1,536"; the sizing rules and results of
// format_locale_number.
int format_locale_integer(uint64_t value, char* buffer, int size);
// How many digits an integer may have before format_locale_integer puts a separator into it:
// the first group of the user's grouping (SIZE_MAX without grouping).
size_t locale_ungrouped_digits();

// The system's short text for a byte count: "532 bytes" below 1024, otherwise three significant
// digits (cut, not rounded) with the user's decimal separator and the unit KB, MB, GB, TB, PB or
// EB, as "1.50 KB" or "117 MB". Returns false when it does not fit into `size` bytes.
bool format_byte_size(uint64_t bytes, char* buffer, int size);

/*
 * Turns the text of a size or folder-count range into inclusive low and high bounds. The text is
 * split at its comma and closing bracket, then each field gives its number from the front and its
 * unit from the back. Digits saturate, while unit scaling and relative bounds wrap. A record joins
 * the list only once its text has been accepted.
 */
#include "cmdline/range_parsers.h"

#include <cstring>

#include "cmdline/settings.h"
#include "control/memory.h"

namespace {

// A signed decimal with optional leading blanks and sign, read up to the first non-digit.
// Saturates instead of overflowing.
int64_t read_signed(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  uint64_t value = 0;
  // The negative side reaches one further, to 2^63.
  const uint64_t limit = negative ? uint64_t{1} << 63 : INT64_MAX;
  for (; *p >= '0' && *p <= '9'; ++p) {
    unsigned digit = static_cast<unsigned>(*p - '0');
    value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
  }
  if (!negative) return static_cast<int64_t>(value);
  // 2^63 has no positive int64_t, so the lowest value is returned without negating.
  return value == (uint64_t{1} << 63) ? INT64_MIN : -static_cast<int64_t>(value);
}

// 64-bit arithmetic that wraps, as the range grammar defines it, without signed overflow.
int64_t wrap_multiply(int64_t a, uint64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) * b);
}
int64_t wrap_add(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t wrap_subtract(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int64_t scaled_field(const char* field, const char* field_end) {
  return scale_size(read_signed(field), field, field_end);
}

}  // namespace

int64_t scale_size(int64_t number, const char* field, const char* field_end) {
  static const char BINARY_UNITS[] = "KMGTPEZY";
  static const char DECIMAL_UNITS[] = "kmgtpezy";
  if (field_end <= field) return number;
  char unit = field_end[-1];
  if ((unit == 'B' || unit == 'b') && field_end - field >= 2 && is_letter(field_end[-2]))
    unit = field_end[-2];
  uint64_t base = 0;
  const char* found = nullptr;
  // strchr would also find the terminator, so a zero unit is kept out.
  if (unit != '\0' && (found = std::strchr(BINARY_UNITS, unit)) != nullptr) {
    base = 1024;
  } else if (unit != '\0' && (found = std::strchr(DECIMAL_UNITS, unit)) != nullptr) {
    base = 1000;
    // Moved to the same position in BINARY_UNITS, so the loop below serves both bases: "m" stops
    // at M, giving 1000 * 1000.
    found = found - DECIMAL_UNITS + BINARY_UNITS;
  } else {
    return number;
  }
  uint64_t factor = 1;
  for (const char* u = BINARY_UNITS; u <= found; ++u) factor *= base;
  return wrap_multiply(number, factor);
}

bool read_size_range(const char* text, RangeFilter* out) {
  *out = RangeFilter();
  const char* close = std::strchr(text, ']');
  const char* comma = std::strchr(text, ',');
  const char* p = text;
  if (*p == '?') {
    out->one_of = true;
    ++p;
  }
  if (!close) return false;
  // A comma beyond the bracket is not part of this range.
  if (comma && comma > close) comma = nullptr;
  if (comma) {
    out->low = comma == p ? 0 : scaled_field(p, comma);
    const char* q = comma + 1;
    if (*q == '+')
      out->high = wrap_add(out->low, scaled_field(q + 1, close));
    else if (*q == '-')
      out->high = wrap_subtract(out->low, scaled_field(q + 1, close));
    else if (q == close)
      out->high = INT64_MAX;
    else
      out->high = scaled_field(q, close);
    // "10K,-2K" gives low 10240 and high 8192, swapped here to 8192..10240.
    if (out->high < out->low) {
      int64_t low = out->high;
      out->high = out->low;
      out->low = low;
    }
    return true;
  }
  // A lone bound may not start with a sign or blank, unlike the bounds of a pair.
  if (*p < '0' || *p > '9') return false;
  out->low = out->high = scaled_field(p, close);
  return true;
}

bool parse_size_range(RangeFilter** list, const char* text) {
  RangeFilter range;
  if (!read_size_range(text, &range)) return false;
  RangeFilter* node = static_cast<RangeFilter*>(counted_alloc_zeroed(sizeof(RangeFilter)));
  *node = range;
  // Set after the record is copied, since the copy overwrites next with null.
  node->next = *list;
  *list = node;
  return true;
}

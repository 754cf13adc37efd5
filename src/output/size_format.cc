#include "output/size_format.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "cmdline/settings.h"

namespace {

__extension__ typedef unsigned __int128 Wide;

// The locale's digit-group separator. The locale set-up does not provide it yet; the English
// separator stands in until it does.
const char* group_separator() { return ","; }

// Terminated copy of `text` into the buffer; returns the length kept.
size_t put_text(char* buffer, size_t capacity, const char* text, size_t length) {
  if (capacity == 0) return 0;
  if (length >= capacity) length = capacity - 1;
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
  return length;
}

// snprintf into the buffer; returns the length kept.
template <typename... Args>
size_t put_format(char* buffer, size_t capacity, const char* format, Args... args) {
  if (capacity == 0) return 0;
  int n = std::snprintf(buffer, capacity, format, args...);
  if (n < 0) {
    buffer[0] = '\0';
    return 0;
  }
  return static_cast<size_t>(n) < capacity ? static_cast<size_t>(n) : capacity - 1;
}

struct UnitDivisor {
  char letter;
  Wide divisor;
};

constexpr Wide power(Wide base, int exponent) {
  Wide p = 1;
  for (int i = 0; i < exponent; ++i) p *= base;
  return p;
}

// The divisors that have a letter of their own; any other divisor shows "/".
constexpr UnitDivisor UNIT_DIVISORS[] = {
    {'K', power(1024, 1)}, {'M', power(1024, 2)}, {'G', power(1024, 3)}, {'T', power(1024, 4)},
    {'P', power(1024, 5)}, {'E', power(1024, 6)}, {'Z', power(1024, 7)}, {'Y', power(1024, 8)},
    {'k', power(1000, 1)}, {'m', power(1000, 2)}, {'g', power(1000, 3)}, {'t', power(1000, 4)},
    {'p', power(1000, 5)}, {'e', power(1000, 6)}, {'z', power(1000, 7)}, {'y', power(1000, 8)},
    {'W', 2},              {'b', 256},            {'B', 512},
};
constexpr size_t UNIT_DIVISOR_COUNT = sizeof UNIT_DIVISORS / sizeof UNIT_DIVISORS[0];
static_assert(UNIT_DIVISOR_COUNT == 19, "eight units in each base and three blocks");

const UnitDivisor* unit_by_letter(char letter) {
  for (const UnitDivisor& unit : UNIT_DIVISORS)
    if (unit.letter == letter) return &unit;
  return nullptr;
}

// The divisor a setting stands for: its value, or the unit of a negated letter; 0 when neither.
Wide divisor_value(int64_t divisor) {
  if (divisor > 0) return static_cast<Wide>(divisor);
  if (divisor < 0 && divisor >= -127) {
    const UnitDivisor* unit = unit_by_letter(static_cast<char>(-divisor));
    if (unit) return unit->divisor;
  }
  return 0;
}

char divisor_letter(Wide divisor) {
  for (const UnitDivisor& unit : UNIT_DIVISORS)
    if (unit.divisor == divisor) return unit.letter;
  return '/';
}

size_t format_plain(char* buffer, size_t capacity, uint64_t value, bool separators) {
  if (separators) return format_grouped(buffer, capacity, value);
  return put_format(buffer, capacity, "%" PRIu64, value);
}

size_t format_divided(const SizeForm& form, char* buffer, size_t capacity, uint64_t value,
                      Wide divisor) {
  Wide v = value;
  Wide quotient = form.rounding == SIZE_CEILING ? (v + divisor - 1) / divisor
                  : form.rounding == SIZE_ROUND ? (v + divisor / 2) / divisor
                                                : v / divisor;
  size_t length =
      format_plain(buffer, capacity, static_cast<uint64_t>(quotient), form.separators);
  if (capacity - length >= 2) {
    buffer[length++] = divisor_letter(divisor);
    buffer[length] = '\0';
  }
  return length;
}

// Scientific (exponent step 1) and engineering (step 3 in base 10, 10 in base 2) forms.
size_t format_exponent(const SizeForm& form, char* buffer, size_t capacity, uint64_t value) {
  bool base_2 = form.format & SIZE_BASE_2;
  bool scientific = form.format & SIZE_SCIENTIFIC;
  uint64_t base = scientific ? (base_2 ? 2 : 10) : (base_2 ? 1024 : 1000);
  unsigned step = scientific ? 1 : (base_2 ? 10 : 3);
  char letter = base_2 ? 'E' : 'e';
  int places = form.places < 0 ? 0 : form.places > 15 ? 15 : form.places;
  int width = places + (places > 0 ? 1 : 0) + (scientific ? 1 : 3);
  long double p = 1;
  unsigned steps = 0;
  for (uint64_t whole = 1; whole <= value / base; whole *= base) {
    p *= static_cast<long double>(base);
    ++steps;
  }
  char text[96];
  int n = std::snprintf(text, sizeof text, "%*.*Lf%c%-2u", width, places,
                        static_cast<long double>(value) / p, letter, steps * step);
  // A mantissa rounded up to 10 takes the next exponent instead.
  for (int tries = 0; scientific && !base_2 && n > width + 3 && tries < 4; ++tries) {
    p *= 10;
    ++steps;
    n = std::snprintf(text, sizeof text, "%*.*Lf%c%-2u", width, places,
                      static_cast<long double>(value) / p, letter, steps * step);
  }
  if (n < 0) n = 0;
  return put_text(buffer, capacity, text, static_cast<size_t>(n));
}

// Abbreviated ("2KB") and unit-index ("2:1") forms.
size_t format_abbreviated(const SizeForm& form, char* buffer, size_t capacity, uint64_t value) {
  bool base_2 = form.format & SIZE_BASE_2;
  bool index = form.format & SIZE_UNIT_INDEX;
  uint64_t base = base_2 ? 1024 : 1000;
  if (value < base) {
    if (index) return put_format(buffer, capacity, "%" PRIu64 ":%u", value, 0u);
    return put_format(buffer, capacity, "%" PRIu64 "B", value);
  }
  uint64_t quotient = value / base;
  uint64_t p = base;
  unsigned i = 1;
  while (quotient > p) {
    p *= base;
    ++i;
  }
  uint64_t rounded = static_cast<uint64_t>((static_cast<Wide>(value) + p / 2) / p);
  if (index) return put_format(buffer, capacity, "%" PRIu64 ":%u", rounded, i);
  const char* letters = base_2 ? "KMGTPEZY" : "kmgtpezy";
  return put_format(buffer, capacity, "%" PRIu64 "%cB", rounded, letters[i - 1]);
}

}  // namespace

int64_t size_unit_divisor(char unit) {
  const UnitDivisor* found = unit_by_letter(unit);
  if (!found) return 0;
  if (found->divisor > static_cast<Wide>(INT64_MAX)) return -static_cast<int64_t>(unit);
  return static_cast<int64_t>(found->divisor);
}

SizeForm current_size_form() {
  return {g_settings.size_format, g_settings.size_places, g_settings.size_divisor,
          g_settings.size_rounding, g_settings.thousands_separator};
}

size_t format_grouped(char* buffer, size_t capacity, uint64_t value) {
  char digits[24];
  int count = std::snprintf(digits, sizeof digits, "%" PRIu64, value);
  const char* separator = group_separator();
  size_t separator_length = std::strlen(separator);
  char text[24 * 8];
  size_t length = 0;
  for (int i = 0; i < count; ++i) {
    if (i > 0 && (count - i) % 3 == 0 && length + separator_length < sizeof text) {
      std::memcpy(text + length, separator, separator_length);
      length += separator_length;
    }
    if (length + 1 < sizeof text) text[length++] = digits[i];
  }
  return put_text(buffer, capacity, text, length);
}

size_t format_byte_size_text(char* buffer, size_t capacity, uint64_t value) {
  if (value < 1024) return put_format(buffer, capacity, "%" PRIu64 " bytes", value);
  static const char* const UNITS[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  int unit = 0;
  uint64_t scale = 1024;
  while (unit < 5 && value / scale >= 1024) {
    scale *= 1024;
    ++unit;
  }
  // Hundredths of the unit, cut: three significant digits are shown.
  uint64_t hundredths = static_cast<uint64_t>(static_cast<Wide>(value) * 100 / scale);
  uint64_t whole = hundredths / 100;
  uint64_t fraction = hundredths % 100;
  if (whole >= 100)
    return put_format(buffer, capacity, "%" PRIu64 " %s", whole, UNITS[unit]);
  if (whole >= 10)
    return put_format(buffer, capacity, "%" PRIu64 ".%" PRIu64 " %s", whole, fraction / 10,
                      UNITS[unit]);
  return put_format(buffer, capacity, "%" PRIu64 ".%02" PRIu64 " %s", whole, fraction,
                    UNITS[unit]);
}

size_t format_size_as(const SizeForm& form, char* buffer, size_t capacity, uint64_t value) {
  if (capacity == 0) return 0;
  if (form.format & SIZE_BYTE_TEXT) return format_byte_size_text(buffer, capacity, value);
  if (form.format & (SIZE_SCIENTIFIC | SIZE_ENGINEERING))
    return format_exponent(form, buffer, capacity, value);
  if (form.format & SIZE_DIVIDED) {
    Wide divisor = divisor_value(form.divisor);
    // A divisor of 1 is the full size; so is one that the settings cannot express (0).
    if (divisor > 1) return format_divided(form, buffer, capacity, value, divisor);
    return format_plain(buffer, capacity, value, form.separators);
  }
  if (form.format & SIZE_ABBREVIATED) return format_abbreviated(form, buffer, capacity, value);
  return format_plain(buffer, capacity, value, form.separators);
}

size_t format_size(char* buffer, size_t capacity, uint64_t value) {
  return format_size_as(current_size_form(), buffer, capacity, value);
}

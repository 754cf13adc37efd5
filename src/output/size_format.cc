#include "output/size_format.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "cmdline/settings.h"
#include "control/decimal_text.h"
#include "control/locale_setup.h"
#include "platform/locale.h"

namespace {

__extension__ typedef unsigned __int128 Wide;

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

struct UnitLetter {
  char letter;
  uint64_t divisor;
};

constexpr uint64_t power(uint64_t base, int exponent) {
  uint64_t p = 1;
  for (int i = 0; i < exponent; ++i) p *= base;
  return p;
}

// The divisors that have a letter of their own; any other divisor shows "/", and so do the
// units beyond 64 bits, which reach the formatter as one value.
constexpr UnitLetter UNIT_LETTERS[] = {
    {'K', power(1024, 1)},
    {'M', power(1024, 2)},
    {'G', power(1024, 3)},
    {'T', power(1024, 4)},
    {'P', power(1024, 5)},
    {'E', power(1024, 6)},
    {'k', power(1000, 1)},
    {'m', power(1000, 2)},
    {'g', power(1000, 3)},
    {'t', power(1000, 4)},
    {'p', power(1000, 5)},
    {'e', power(1000, 6)},
    {'W', 2},
    {'b', 256},
    {'B', 512},
};
static_assert(sizeof UNIT_LETTERS / sizeof UNIT_LETTERS[0] == 15, "six units each, three blocks");

// The parser holds the units Z, Y, z and y, which no 64-bit size reaches, at the largest
// 64-bit value. Every 64-bit size lies below half of each of them, so 1024^7 stands for all
// four in the three roundings.
constexpr Wide BEYOND_64_BITS = static_cast<Wide>(1) << 70;

// The divisor that a setting stands for; 0 when it stands for none.
Wide divisor_value(int64_t divisor) {
  if (divisor == INT64_MAX) return BEYOND_64_BITS;
  return divisor > 0 ? static_cast<Wide>(divisor) : 0;
}

char divisor_letter(Wide divisor) {
  for (const UnitLetter& unit : UNIT_LETTERS)
    if (unit.divisor == divisor) return unit.letter;
  return '/';
}

size_t format_plain(char* buffer, size_t capacity, uint64_t value, bool separators) {
  if (separators) return format_grouped(buffer, capacity, value);
  char digits[24];
  size_t count = write_decimal(digits, value);
  return put_text(buffer, capacity, digits, count);
}

size_t format_divided(const SizeForm& form, char* buffer, size_t capacity, uint64_t value,
                      Wide divisor) {
  Wide v = value;
  Wide quotient = form.rounding == SIZE_CEILING   ? (v + divisor - 1) / divisor
                  : form.rounding == SIZE_ROUNDED ? (v + divisor / 2) / divisor
                                                  : v / divisor;
  size_t length = format_plain(buffer, capacity, static_cast<uint64_t>(quotient), form.separators);
  if (capacity - length >= 2) {
    buffer[length++] = divisor_letter(divisor);
    buffer[length] = '\0';
  }
  return length;
}

// Scientific (exponent step 1) and engineering (step 3 in base 10, 10 in base 2) forms.
size_t format_exponent(const SizeForm& form, char* buffer, size_t capacity, uint64_t value) {
  bool base_2 = form.format & SIZE_BASE_TWO;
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
  bool base_2 = form.format & SIZE_BASE_TWO;
  bool index = form.format & SIZE_UNIT_DIGIT;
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

SizeForm current_size_form() {
  return {g_settings.size_format, g_settings.size_places, g_settings.size_divisor,
          g_settings.size_rounding, g_settings.thousands_separator};
}

size_t format_grouped(char* buffer, size_t capacity, uint64_t value) {
  char digits[24];
  size_t count = write_decimal(digits, value);
  // A number no longer than the first group takes no separator: most sizes of a listing.
  if (count <= locale_ungrouped_digits()) return put_text(buffer, capacity, digits, count);
  char text[160];
  int needed = format_locale_integer(value, text, sizeof text);
  if (needed == 0) {
    return put_text(buffer, capacity, digits, count);
  }
  // The locale's text and its terminator.
  return put_text(buffer, capacity, text, static_cast<size_t>(needed - 1));
}

size_t format_size_as(const SizeForm& form, char* buffer, size_t capacity, uint64_t value) {
  if (capacity == 0) return 0;
  if (form.format & SIZE_IE_UNITS) {
    int size = capacity > INT32_MAX ? INT32_MAX : static_cast<int>(capacity);
    if (format_byte_size(value, buffer, size)) return std::strlen(buffer);
    // Without the system's text the size is abbreviated in base 2.
    SizeForm abbreviated = form;
    abbreviated.format = SIZE_ABBREVIATED | SIZE_BASE_TWO;
    return format_abbreviated(abbreviated, buffer, capacity, value);
  }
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
  // The usual whole size, without building the form.
  if (g_settings.size_format == 0)
    return format_plain(buffer, capacity, value, g_settings.thousands_separator);
  return format_size_as(current_size_form(), buffer, capacity, value);
}

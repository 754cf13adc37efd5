/*
 * Turns the text after /S: into size-column settings by trying one key after another until one
 * fits. parse_size_value goes through the abbreviation table, then F for the full size, and hands
 * the rest to parse_divided_form, which takes off a rounding letter and looks the unit up. These
 * paths lead to parse_size_display, which reads the places, divisor and width behind a key. The
 * work is done on copies of the caller's SizeDisplay that are written back on a match, so a
 * refused value leaves the settings as they were.
 */
#include "cmdline/size_display.h"

#include <climits>
#include <cstring>

#include "cmdline/options_values.h"
#include "control/ascii.h"

namespace {

constexpr uint64_t LARGEST = static_cast<uint64_t>(INT64_MAX);

// base to the power n, held at the largest 64-bit value instead of wrapping, so that the units
// beyond 64 bits still divide every size down to nothing rather than by zero.
constexpr int64_t saturated_power(uint64_t base, int n) {
  uint64_t value = 1;
  // Comparing with the quotient first keeps the product from overflowing. For 1024, six steps
  // reach 2 to the 60th; the seventh finds that above LARGEST / 1024 and holds LARGEST, as does
  // the eighth.
  for (int i = 0; i < n; ++i) value = value > LARGEST / base ? LARGEST : value * base;
  return static_cast<int64_t>(value);
}

struct SizeUnit {
  char letter;
  int64_t divisor;
};

const SizeUnit SIZE_UNITS[] = {
    {'B', 512},
    {'b', 256},
    {'W', 2},
    {'w', 2},
    {'K', saturated_power(1024, 1)},
    {'M', saturated_power(1024, 2)},
    {'G', saturated_power(1024, 3)},
    {'T', saturated_power(1024, 4)},
    {'P', saturated_power(1024, 5)},
    {'E', saturated_power(1024, 6)},
    {'Z', saturated_power(1024, 7)},
    {'Y', saturated_power(1024, 8)},
    {'k', saturated_power(1000, 1)},
    {'m', saturated_power(1000, 2)},
    {'g', saturated_power(1000, 3)},
    {'t', saturated_power(1000, 4)},
    {'p', saturated_power(1000, 5)},
    {'e', saturated_power(1000, 6)},
    {'z', saturated_power(1000, 7)},
    {'y', saturated_power(1000, 8)},
};
static_assert(saturated_power(1024, 6) == (int64_t{1} << 60), "E is 2 to the 60th");
static_assert(saturated_power(1024, 7) == INT64_MAX, "Z is held at the largest value");

// The abbreviation keys, tried in this order; the first that begins the value wins.
struct SizeKey {
  const char* key;
  bool fold_case;
  int code;
};

const SizeKey SIZE_KEYS[] = {
    {"I", true, SIZE_IE_UNITS | SIZE_ABBREVIATED},
    {".A", false, SIZE_UNIT_DIGIT | SIZE_BASE_TWO | SIZE_ABBREVIATED},
    {".a", false, SIZE_UNIT_DIGIT | SIZE_ABBREVIATED},
    {"A", false, SIZE_BASE_TWO | SIZE_ABBREVIATED},
    {"a", false, SIZE_ABBREVIATED},
    {"EA", false, SIZE_ENGINEERING | SIZE_BASE_TWO | SIZE_ABBREVIATED},
    {"ea", false, SIZE_ENGINEERING | SIZE_ABBREVIATED},
    {"SA", false, SIZE_SCIENTIFIC | SIZE_BASE_TWO | SIZE_ABBREVIATED},
    {"sa", false, SIZE_SCIENTIFIC | SIZE_ABBREVIATED},
};
static_assert(sizeof(SIZE_KEYS) / sizeof(SIZE_KEYS[0]) == 9, "nine abbreviation keys");

bool key_begins(const char* value, const char* key, bool fold_case) {
  if (fold_case) return starts_with_nocase(value, key);
  return std::strncmp(value, key, std::strlen(key)) == 0;
}

// The rounding prefix of a divided form, or -1 when the value has none.
int rounding_prefix(char c) {
  switch (ascii_upper(c)) {
    case 'C':
      return SIZE_CEILING;
    case 'F':
      return SIZE_FLOOR;
    case 'R':
      return SIZE_ROUNDED;
    default:
      return -1;
  }
}

// The unit forms after an optional rounding prefix: B, b, W, D with its divisor, or a unit letter.
SizeDisplayResult parse_divided_form(const char* value, SizeDisplay* display) {
  int rounding = rounding_prefix(value[0]);
  const char* unit = rounding < 0 ? value : value + 1;
  // Rounding and divisor are set before the rest of the value is checked, so they go into a trial
  // copy. CM.1:8 ends with ceiling, divisor 1048576, one place and width 8.
  SizeDisplay trial = *display;
  if (ascii_upper(unit[0]) == 'D') {
    trial.rounding = rounding < 0 ? SIZE_CEILING : rounding;
    SizeDisplayResult result = parse_size_display(unit, "D", true, SIZE_DIVIDED, &trial);
    if (result == SIZE_DISPLAY_MATCHED) *display = trial;
    return result;
  }
  int64_t divisor = size_unit_divisor(unit[0]);
  // An empty value or a lone C ends here, since the terminator is no unit letter.
  if (divisor == 0) return SIZE_DISPLAY_NO_MATCH;
  bool block_or_word = ascii_upper(unit[0]) == 'B' || ascii_upper(unit[0]) == 'W';
  trial.rounding = rounding >= 0 ? rounding : block_or_word ? SIZE_CEILING : SIZE_ROUNDED;
  trial.divisor = divisor;
  const char key[2] = {unit[0], '\0'};
  SizeDisplayResult result = parse_size_display(unit, key, false, SIZE_DIVIDED, &trial);
  if (result == SIZE_DISPLAY_MATCHED) *display = trial;
  return result;
}

}  // namespace

int64_t size_unit_divisor(char letter) {
  for (const SizeUnit& unit : SIZE_UNITS)
    if (unit.letter == letter) return unit.divisor;
  return 0;
}

SizeDisplayResult parse_size_display(const char* value, const char* key, bool fold_case, int code,
                                     SizeDisplay* display) {
  if (!key_begins(value, key, fold_case)) return SIZE_DISPLAY_NO_MATCH;
  SizeDisplay result = *display;
  const char* p = value + std::strlen(key);
  // Places come before the divisor and the width, and a colon ends their digits: A.2:10 is two
  // places and width 10, while A.210 asks for 210 places and is refused.
  if (*p == '.' && is_decimal_digit(p[1])) {
    ++p;
    uint64_t places = read_decimal(&p, LARGEST);
    if (places > 15) return SIZE_DISPLAY_BAD_PLACES;
    result.places = static_cast<int>(places);
  }
  if (*p == ':') ++p;
  if (code == SIZE_DIVIDED && key[1] == '\0' && ascii_upper(key[0]) == 'D') {
    uint64_t divisor = read_decimal(&p, LARGEST);
    if (divisor == 0) return SIZE_DISPLAY_BAD_DIVISOR;
    result.divisor = static_cast<int64_t>(divisor);
    // Dividing by 1 is the full size, so the format drops SIZE_DIVIDED.
    if (divisor == 1) code = 0;
    if (*p == ':') ++p;
  }
  if (*p) {
    uint64_t width = 0;
    if (!read_whole_decimal(p, INT_MAX, &width)) return SIZE_DISPLAY_BAD_SIZE;
    result.width = static_cast<int>(width);
  }
  result.format = code;
  result.show = true;
  *display = result;
  return SIZE_DISPLAY_MATCHED;
}

SizeDisplayResult parse_size_value(const char* value, SizeDisplay* display) {
  for (const SizeKey& key : SIZE_KEYS) {
    SizeDisplayResult result = parse_size_display(value, key.key, key.fold_case, key.code, display);
    // A key that fits settles the value even when what follows it is bad: A.20 is reported as bad
    // places and not tried as a unit.
    if (result != SIZE_DISPLAY_NO_MATCH) return result;
  }
  // F is both the full-size key and the floor prefix, so the next character decides: F10 is the
  // full size in width 10, FK is units of 1024 rounded down. The test of value[0] keeps an empty
  // value from being read past its end.
  char after_f = value[0] ? value[1] : '\0';
  if (ascii_upper(value[0]) == 'F' &&
      (after_f == '\0' || after_f == '.' || after_f == ':' || is_decimal_digit(after_f)))
    return parse_size_display(value, "F", true, 0, display);
  return parse_divided_form(value, display);
}

#include <climits>
#include <cstdint>
#include <cstring>

#include "cmdline/option_handlers.h"
#include "cmdline/options_values.h"
#include "cmdline/settings.h"
#include "control/ascii.h"
#include "control/console_output.h"
#include "control/error_level.h"
#include "control/failure.h"

namespace {

// The /E: words compared without regard to case.
struct LevelWord {
  const char* word;
  int kind;
};
const LevelWord LEVEL_WORDS[] = {
    {"E", LEVEL_DEFAULT},      {"D", LEVEL_FOLDERS},
    {"F", LEVEL_FILES},        {"N", LEVEL_ENTRIES},
    {"B", LEVEL_BYTES},        {"FC", LEVEL_COMPRESSED_FILES},
    {"SC", LEVEL_BYTES_SAVED}, {"BC", LEVEL_COMPRESSED_BYTES},
    {"V", LEVEL_VERSION},      {"P", LEVEL_PROCESS},
};

// The unit words, compared exactly: the prefix letter, then "B" or "BC" in its own case. Upper
// case is base 2, lower case base 10.
const char UNIT_PREFIXES[] = "KMGTPEZY";
static_assert(sizeof(UNIT_PREFIXES) - 1 == LEVEL_UNIT_POWERS, "one prefix per power");

bool unit_kind(const char* value, int* kind) {
  size_t length = std::strlen(value);
  if (length < 2 || length > 3) return false;
  bool upper = value[0] == ascii_upper(value[0]);
  const char* prefix = std::strchr(UNIT_PREFIXES, ascii_upper(value[0]));
  if (!prefix) return false;
  const char* rest = value + 1;
  bool compressed = length == 3;
  if (std::strcmp(rest, upper ? (compressed ? "BC" : "B") : (compressed ? "bc" : "b")) != 0)
    return false;
  int first = compressed ? (upper ? LEVEL_COMPRESSED_BASE2 : LEVEL_COMPRESSED_BASE10)
                         : (upper ? LEVEL_BYTES_BASE2 : LEVEL_BYTES_BASE10);
  *kind = first + static_cast<int>(prefix - UNIT_PREFIXES);
  return true;
}

// Reads a signed decimal number at *cursor, saturated to the range of int; false (cursor
// unchanged) when no digit follows the optional sign.
bool read_signed_decimal(const char** cursor, int* out) {
  const char* p = *cursor;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (!is_decimal_digit(*p)) return false;
  uint64_t magnitude = read_decimal(&p, uint64_t{INT_MAX} + 1);
  if (negative)
    *out = magnitude > uint64_t{INT_MAX} ? INT_MIN : -static_cast<int>(magnitude);
  else
    *out = magnitude > uint64_t{INT_MAX} ? INT_MAX : static_cast<int>(magnitude);
  *cursor = p;
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = ascii_upper(c);
  return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// Reads the hexadecimal digits at *cursor, saturated at 0xFFFFFFFF.
uint32_t read_hex_code(const char** cursor) {
  uint64_t code = 0;
  const char* p = *cursor;
  for (; hex_digit(*p) >= 0; ++p) {
    code = code * 16 + static_cast<uint64_t>(hex_digit(*p));
    if (code > UINT32_MAX) code = UINT32_MAX;
  }
  *cursor = p;
  return static_cast<uint32_t>(code);
}

void append_level_code(uint32_t code, int level) {
  if (g_settings.errorlevel_code_count >= MAX_ERRORLEVEL_CODES) {
    print_message("Can't parse /D:! because of memory allocation error. Try removing /D:!\n");
    fatal_exit();
  }
  g_settings.errorlevel_codes[g_settings.errorlevel_code_count++] = {code, level};
}

[[noreturn]] void level_codes_expected(const char* text) {
  usage_error("/D:!level,code[,code...] expected: %s\n", text);
}

}  // namespace

// /E:value chooses the error level; /E alone is the upper-case switch.
OptionResult option_error_level(const OptionArg& option) {
  if (!option.value) return OPTION_NOT_MINE;
  for (const LevelWord& word : LEVEL_WORDS) {
    if (strcasecmp_ascii(option.value, word.word) == 0) {
      g_settings.errorlevel_kind = word.kind;
      return OPTION_TAKEN;
    }
  }
  int kind = 0;
  if (unit_kind(option.value, &kind)) {
    g_settings.errorlevel_kind = kind;
    return OPTION_TAKEN;
  }
  const char* p = option.value;
  int number = 0;
  if (!read_signed_decimal(&p, &number) || *p) illegal_argument(option.text);
  g_settings.errorlevel_kind = LEVEL_NUMBER;
  g_settings.errorlevel_value = number;
  return OPTION_TAKEN;
}

// /D:! adds the general pair (0, -1); /D:!level=code,code,... adds one pair per hexadecimal
// code. Other /D: values belong to the debugging letters and the duty cycle.
OptionResult option_error_codes(const OptionArg& option) {
  if (!option.value || option.value[0] != '!') return OPTION_NOT_MINE;
  const char* p = option.value + 1;
  if (!*p) {
    append_level_code(0, -1);
    return OPTION_TAKEN;
  }
  int level = 0;
  if (!read_signed_decimal(&p, &level) || *p != '=') level_codes_expected(option.value + 1);
  ++p;
  while (hex_digit(*p) >= 0) {
    append_level_code(read_hex_code(&p), level);
    if (*p == ',')
      ++p;
    else if (*p)
      level_codes_expected(p);
  }
  if (*p) level_codes_expected(p);
  return OPTION_TAKEN;
}

// /! toggles the display of the messages that are normally suppressed; like /# and /~ it
// ignores any text after the letter.
OptionResult option_show_hidden_errors(const OptionArg&) {
  g_settings.show_hidden_errors = !g_settings.show_hidden_errors;
  return OPTION_TAKEN;
}

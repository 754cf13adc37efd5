// The output format and the size, checksum, compression and allocation columns.
#include <cstdint>
#include <cstring>

#include "cmdline/option_handlers.h"
#include "cmdline/options_values.h"
#include "cmdline/settings.h"
#include "cmdline/size_display.h"
#include "control/ascii.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "control/memory.h"

namespace {

constexpr uint64_t LARGEST_SIZE = static_cast<uint64_t>(INT64_MAX);

struct ShaLength {
  const char* digits;
  ChecksumKind kind;
};
const ShaLength SHA_LENGTHS[] = {
    {"1", CHECKSUM_SHA1},     {"224", CHECKSUM_SHA224}, {"256", CHECKSUM_SHA256},
    {"384", CHECKSUM_SHA384}, {"512", CHECKSUM_SHA512},
};
static_assert(sizeof(SHA_LENGTHS) / sizeof(SHA_LENGTHS[0]) == CHECKSUM_KINDS - 2,
              "every SHA kind has its length");

// /SHA:n and /SHAn; `digits` follows the HA of the value.
OptionResult toggle_sha(const OptionArg& option, const char* digits) {
  if (*digits == ':') ++digits;
  for (const ShaLength& length : SHA_LENGTHS)
    if (std::strcmp(digits, length.digits) == 0) {
      g_settings.checksums[length.kind] = !g_settings.checksums[length.kind];
      return OPTION_TAKEN;
    }
  usage_error("Illegal SHA: %s\n", option.text);
}

SizeDisplay current_size_display() {
  return {g_settings.size_format,  g_settings.size_places,   g_settings.size_width,
          g_settings.size_divisor, g_settings.size_rounding, g_settings.show_size};
}

void store_size_display(const SizeDisplay& display) {
  g_settings.size_format = display.format;
  g_settings.size_places = display.places;
  g_settings.size_width = display.width;
  g_settings.size_divisor = display.divisor;
  g_settings.size_rounding = display.rounding;
  g_settings.show_size = display.show;
}

// The size forms of /S:, ending the run with the message of a refused value.
OptionResult size_abbreviation(const OptionArg& option) {
  SizeDisplay display = current_size_display();
  switch (parse_size_value(option.value, &display)) {
    case SIZE_DISPLAY_MATCHED:
      store_size_display(display);
      return OPTION_TAKEN;
    case SIZE_DISPLAY_NO_MATCH:
      illegal_argument(option.text);
    case SIZE_DISPLAY_BAD_PLACES:
      usage_error("Illegal number of places in size %s\n", option.value);
    case SIZE_DISPLAY_BAD_DIVISOR:
      usage_error("Illegal size divisor %s\n", option.value);
    case SIZE_DISPLAY_BAD_SIZE:
      break;
  }
  usage_error("Illegal size %s\n", option.value);
}

}  // namespace

// /(format) and /{format}: several formats are joined with one blank.
OptionResult option_format(const OptionArg& option) {
  char closing = option.letter == '(' ? ')' : '}';
  size_t length = option.value ? std::strlen(option.value) : 0;
  if (length == 0 || option.value[length - 1] != closing) illegal_argument(option.text);
  --length;
  size_t kept = g_settings.output_format ? std::strlen(g_settings.output_format) : 0;
  size_t start = g_settings.output_format ? kept + 1 : 0;
  void* grown = counted_realloc(g_settings.output_format, start + length + 1);
  if (!grown) {
    print_message("Can't /{ because of memory allocation error. Try removing /{\n");
    fatal_exit();
  }
  char* format = static_cast<char*>(grown);
  if (start) format[kept] = ' ';
  std::memcpy(format + start, option.value, length);
  format[start + length] = '\0';
  g_settings.output_format = format;
  return OPTION_TAKEN;
}

// /S with no value, digits or "+" is recursion and not taken here.
OptionResult option_size(const OptionArg& option) {
  const char* value = option.value;
  if (!value || !*value || is_decimal_digit(*value) || *value == '+') return OPTION_NOT_MINE;
  if (starts_with_nocase(value, "HA")) return toggle_sha(option, value + 2);
  if (std::strcmp(value, "*") == 0) {
    g_settings.size_min_width = !g_settings.size_min_width;
    if (g_settings.size_min_width) g_settings.show_size = true;
    return OPTION_TAKEN;
  }
  return size_abbreviation(option);
}

// /3 and /5 ignore any value.
OptionResult option_crc32(const OptionArg&) {
  g_settings.checksums[CHECKSUM_CRC32] = !g_settings.checksums[CHECKSUM_CRC32];
  return OPTION_TAKEN;
}

OptionResult option_md5(const OptionArg&) {
  g_settings.checksums[CHECKSUM_MD5] = !g_settings.checksums[CHECKSUM_MD5];
  return OPTION_TAKEN;
}

OptionResult option_compression(const OptionArg& option) {
  if (!option.value) {
    g_settings.compression_display = g_settings.compression_display == 0 ? 1 : 0;
    return OPTION_TAKEN;
  }
  int display = 0;
  if (!single_letter_of(option.value, "NPB", &display)) return OPTION_NOT_MINE;
  g_settings.compression_display = display;
  return OPTION_TAKEN;
}

// /G detects the allocated size; /G:n assumes clusters of n bytes; /G:?n (or a negative n)
// detects the cluster size where it can and assumes n elsewhere.
OptionResult option_cluster_size(const OptionArg& option) {
  const char* value = option.value;
  if (!value || !*value) {
    g_settings.cluster_size = -1;
    return OPTION_TAKEN;
  }
  bool negative = *value == '?' || *value == '-';
  if (negative || *value == '+') ++value;
  uint64_t size = 0;
  if (!read_whole_decimal(value, LARGEST_SIZE, &size) || size == 0) illegal_argument(option.text);
  g_settings.cluster_size = negative ? -static_cast<int64_t>(size) : static_cast<int64_t>(size);
  return OPTION_TAKEN;
}

// /-C, /-S and /-T; the other letters after "-" are not taken here.
OptionResult option_negated_columns(const OptionArg& option) {
  int letter = 0;
  if (!single_letter_of(option.value, "CST", &letter)) return OPTION_NOT_MINE;
  bool* const FLAGS[] = {&g_settings.thousands_separator, &g_settings.show_size,
                         &g_settings.show_times};
  *FLAGS[letter] = !*FLAGS[letter];
  return OPTION_TAKEN;
}

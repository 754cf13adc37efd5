// Wide and vertical layouts, the version-information column and the duplicate-name listing.
#include <climits>
#include <cstring>

#include "cmdline/option_handlers.h"
#include "cmdline/options_values.h"
#include "cmdline/settings.h"
#include "control/ascii.h"
#include "control/failure.h"

namespace {

const char VERSION_TYPE_LETTERS[] = "CINMLPDTUVFSB";

// A "+" form takes its width from the console buffer; every other form counts columns itself.
void set_wide_fixed(bool fixed) {
  g_settings.wide_fixed = fixed;
  g_settings.wide_console_buffer = !fixed;
}

// Reads "[sign]digits" (a sign alone is 0) into *columns; false for any other text.
bool read_signed_columns(const char* value, int* columns) {
  bool negative = *value == '-';
  if (*value == '-' || *value == '+') ++value;
  uint64_t count = 0;
  if (*value && !read_whole_decimal(value, INT_MAX, &count)) return false;
  *columns = negative ? -static_cast<int>(count) : static_cast<int>(count);
  return true;
}

// The version types of /V:type: "*" for all, "" for the file version, or letters of the table and
// custom names between two colons (a colon that is never closed ends the check).
void set_version_types(const OptionArg& option) {
  const char* value = option.value;
  if (std::strcmp(value, "*") == 0) {
    replace_owned_text(&g_settings.version_types, VERSION_TYPE_LETTERS);
    return;
  }
  for (const char* p = value; *p; ++p) {
    if (*p == ':') {
      p = std::strchr(p + 1, ':');
      if (!p) break;
      continue;
    }
    if (!std::strchr(VERSION_TYPE_LETTERS, ascii_upper(*p)))
      usage_error("Illegal version type %c in %s\n", *p, option.text);
  }
  replace_owned_text(&g_settings.version_types, *value ? value : "V");
}

// The toggle that every duplicate option makes before its kind is read.
void toggle_duplicates() {
  replace_owned_text(&g_settings.duplicate_key, "GNEP");
  g_settings.duplicate_mode = g_settings.duplicate_mode == -1 ? 8 : -1;
}

// /&:@ and /&:@n: the link-count threshold, kept in the links setting.
void duplicate_links(const OptionArg& option, const char* digits) {
  if (!*digits) {
    if (g_settings.show_links < 2) g_settings.show_links = 2;
    return;
  }
  uint64_t threshold = 0;
  if (!read_whole_decimal(digits, INT_MAX, &threshold)) illegal_argument(option.text);
  g_settings.show_links = static_cast<int>(threshold);
}

struct DuplicateKind {
  const char* word;
  int mode;
  const char* key;  // nullptr keeps the key of the toggle
};
const DuplicateKind DUPLICATE_KINDS[] = {
    {"N", 7, nullptr},        {"S", 9, "S"},
    {"3", 0, "MC"},           {"C", 0, "MC"},
    {"5", 1, "MM"},           {"M", 1, "MM"},
    {"SHA1", 2, "MSHA1"},     {"SHA224", 3, "MSHA224"},
    {"SHA256", 4, "MSHA256"}, {"SHA384", 5, "MSHA384"},
    {"SHA512", 6, "MSHA512"},
};

}  // namespace

OptionResult option_wide(const OptionArg& option) {
  const char* value = option.value;
  if (!value) {
    g_settings.wide_columns = g_settings.wide_columns == 0 ? WIDE_AUTOMATIC : 0;
    set_wide_fixed(true);
    return OPTION_TAKEN;
  }
  if (std::strcmp(value, "=") == 0) {
    g_settings.wide_full_format = true;
    if (g_settings.wide_columns == 0) g_settings.wide_columns = WIDE_AUTOMATIC;
    return OPTION_TAKEN;
  }
  int columns = 0;
  if (value[0] == '+' && value[1] == '\0') {
    g_settings.wide_columns = WIDE_AUTOMATIC;
    set_wide_fixed(false);
    return OPTION_TAKEN;
  }
  bool has_sign = *value == '+' || *value == '-';
  if (!is_decimal_digit(value[has_sign ? 1 : 0]) || !read_signed_columns(value, &columns))
    return OPTION_NOT_MINE;
  g_settings.wide_columns = columns;
  if (has_sign) set_wide_fixed(*value == '-');
  return OPTION_TAKEN;
}

// /V toggles the vertical layout; /V:number sets its columns; any other value names the version
// strings to show.
OptionResult option_vertical(const OptionArg& option) {
  const char* value = option.value;
  if (!value) {
    g_settings.wide_vertical = !g_settings.wide_vertical;
    g_settings.wide_columns = g_settings.wide_vertical ? WIDE_AUTOMATIC : 0;
    return OPTION_TAKEN;
  }
  if (!is_decimal_digit(*value) && *value != '+' && *value != '-') {
    set_version_types(option);
    return OPTION_TAKEN;
  }
  int columns = 0;
  if (!read_signed_columns(value, &columns)) return OPTION_NOT_MINE;
  g_settings.wide_columns = columns;
  g_settings.wide_vertical = columns != 0;
  if (*value == '-' || *value == '+') set_wide_fixed(*value == '-');
  return OPTION_TAKEN;
}

OptionResult option_duplicates(const OptionArg& option) {
  const char* value = option.value;
  if (!value) {
    toggle_duplicates();
    return OPTION_TAKEN;
  }
  if (*value == '-') {
    g_settings.duplicate_reverse = true;
    ++value;
  }
  if (*value == '@') {
    duplicate_links(option, value + 1);
    return OPTION_TAKEN;
  }
  toggle_duplicates();
  if (!*value) return OPTION_TAKEN;
  for (const DuplicateKind& kind : DUPLICATE_KINDS) {
    if (strcasecmp_ascii(value, kind.word) != 0) continue;
    g_settings.duplicate_mode = kind.mode;
    if (kind.key) replace_owned_text(&g_settings.duplicate_key, kind.key);
    return OPTION_TAKEN;
  }
  illegal_argument(option.text);
}

// The recursion options: depth, start level, junctions and hidden folders.
#include <climits>

#include "cmdline/option_handlers.h"
#include "cmdline/settings.h"
#include "control/ascii.h"

namespace {

// A level count of digits only, saturated at the largest int. False for any other text.
bool read_level(const char* text, int* level) {
  if (!*text) return false;
  long long value = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    if (value < INT_MAX) value = value * 10 + (*p - '0');
  }
  *level = value > INT_MAX ? INT_MAX : static_cast<int>(value);
  return true;
}

// "n" sets the depth, "+n" the first listed level (with full depth when none was set).
bool apply_level_value(const char* value) {
  int level;
  if (*value == '+') {
    if (!read_level(value + 1, &level)) return false;
    g_settings.recursion_start = level;
    if (g_settings.recursion_depth == 0) g_settings.recursion_depth = -1;
    return true;
  }
  if (!read_level(value, &level)) return false;
  g_settings.recursion_depth = level;
  return true;
}

}  // namespace

// /S toggles full recursion; /S:n and /S:+n set depth and start. The size forms and /SHA belong
// to the display options.
OptionResult option_recursion(const OptionArg& option) {
  if (!option.value) {
    g_settings.recursion_depth = g_settings.recursion_depth == 0 ? -1 : 0;
    return OPTION_TAKEN;
  }
  if (*option.value == '+') {
    if (!apply_level_value(option.value)) illegal_argument(option.text);
    return OPTION_TAKEN;
  }
  int level;
  if (!read_level(option.value, &level)) return OPTION_NOT_MINE;
  g_settings.recursion_depth = level;
  return OPTION_TAKEN;
}

// /-J and /-L toggle junction following; /-J:n and /-J:+n switch it off and set the depth or
// the start. The other /- letters belong to other option groups.
OptionResult option_junctions(const OptionArg& option) {
  if (!option.value) return OPTION_NOT_MINE;
  char kind = ascii_upper(option.value[0]);
  if (kind != 'J' && kind != 'L') return OPTION_NOT_MINE;
  const char* rest = option.value + 1;
  if (!*rest) {
    g_settings.follow_junctions = !g_settings.follow_junctions;
    return OPTION_TAKEN;
  }
  if (kind == 'L') illegal_argument(option.text);
  if (*rest == ':') ++rest;
  if (!apply_level_value(rest)) illegal_argument(option.text);
  g_settings.follow_junctions = false;
  return OPTION_TAKEN;
}

// The N words of recursion: /NJ toggles junction following, /ND hidden folders.
OptionResult option_recursion_words(const OptionArg& option) {
  const char* after_slash = option.text + 1;
  if (strcasecmp_ascii(after_slash, "NJ") == 0) {
    g_settings.follow_junctions = !g_settings.follow_junctions;
    return OPTION_TAKEN;
  }
  if (strcasecmp_ascii(after_slash, "ND") == 0) {
    g_settings.follow_hidden_folders = !g_settings.follow_hidden_folders;
    return OPTION_TAKEN;
  }
  return OPTION_NOT_MINE;
}

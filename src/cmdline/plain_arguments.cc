#include "cmdline/plain_arguments.h"

#include <cstring>

#include "cmdline/dispatcher.h"
#include "cmdline/exclusion_patterns.h"
#include "cmdline/settings.h"
#include "control/failure.h"
#include "match/regex.h"

void check_plain_argument(const char* text) {
  if (g_settings.pattern_search_mode) {
    append_pattern(&g_settings.search_list, text, 0);
    return;
  }
  const char* grep = std::strstr(text, "::");
  if (!grep) return;
  const char* pattern = grep + 2;
  if (*pattern == '^') ++pattern;
  if (!regex_pattern_valid(pattern)) usage_error("Invalid regular pattern: '%s'\n", text);
}

void add_pattern_list_word(char* text) {
  add_exclusion_pattern(text, true, 1);
}

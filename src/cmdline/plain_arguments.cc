#include "cmdline/plain_arguments.h"

#include <cstring>

#include "cmdline/dispatcher.h"
#include "cmdline/exclusion_patterns.h"
#include "cmdline/settings.h"
#include "control/failure.h"
#include "match/regex.h"
#include "sources/ftp_url.h"

void check_plain_argument(const char* text) {
  if (g_settings.pattern_search_mode) {
    append_pattern(&g_settings.search_list, text, 0);
    return;
  }
  // An FTP site takes no grep pattern, and "::" may stand in an IPv6 address.
  if (is_ftp_argument(text)) return;
  const char* grep = std::strstr(text, "::");
  if (!grep) return;
  const char* pattern = grep + 2;
  if (*pattern == '^') ++pattern;
  if (!regex_pattern_valid(pattern)) usage_error("Invalid regular pattern: '%s'\n", text);
}

void add_pattern_list_word(char* text) {
  add_exclusion_pattern(text, true, 1);
}

// Per-switch help and the help customization come with the help system; until then the states
// that lead here are never entered.
void help_for_switch(const char*) {}
void help_customization_word(const char*) {}

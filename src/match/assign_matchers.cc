/*
 * Prepares the pattern lists in g_settings for matching: assign_matchers sets each node's matcher,
 * and validate_regex_patterns tests the syntax.
 */
#include "match/assign_matchers.h"

#include "cmdline/settings.h"
#include "control/failure.h"
#include "match/regex.h"
#include "match/wildcard.h"

namespace {

void assign_list(PatternQueue* queue) {
  MatchFn name_matcher =
      g_settings.default_name_matcher ? g_settings.default_name_matcher : wildcard_match;
  // Stripping changes the pattern itself, so a second pass would find no "::" and replace
  // regex_match with the name matcher.
  for (PatternList* node = queue->head; node; node = node->next)
    node->matcher = strip_regex_prefix(node->pattern) ? regex_match : name_matcher;
}

void validate_list(const PatternQueue* queue, const char* option) {
  for (const PatternList* node = queue->head; node; node = node->next) {
    // regex_match takes off a leading "^" itself, and the syntax check rejects one. An unstripped
    // "::^a" would fail here, so the prefixes must be gone first.
    const char* pattern = node->pattern[0] == '^' ? node->pattern + 1 : node->pattern;
    if (!regex_pattern_valid(pattern))
      usage_error("%s invalid regular pattern: '%s'\n", option, node->pattern);
  }
}

}  // namespace

void assign_matchers() {
  assign_list(&g_settings.line_list);
  assign_list(&g_settings.base_folder_list);
  assign_list(&g_settings.search_list);
  assign_list(&g_settings.exclusion_list);
}

// The colour-table patterns are checked with the colour table, which is read later.
void validate_regex_patterns() {
  if (g_settings.regex_mode == 0) return;
  validate_list(&g_settings.exclusion_list, "/N: or /[!]");
  validate_list(&g_settings.search_list, "/P:");
}

// The pattern-list node shared by every list of name and line patterns, and the matcher type
// through which both pattern languages are called.
#pragma once

#include <cstdint>
#include <cstring>

// A matcher: nonzero when `text` matches `pattern`, 0 otherwise. Both strings are NUL-terminated
// 8-bit texts and neither is changed. `wildcard_match` and `regex_match` are the two matchers.
using MatchFn = int (*)(const char* text, const char* pattern);

// `flag` values of the line list (/=:): a pattern that keeps lines, and one given with "!".
constexpr uint32_t ENABLE = 1;
constexpr uint32_t DISABLE = 0;

// One pattern of the exclusion, search, base-folder or line list, in the order given.
struct PatternList {
  char* pattern;      // owned pattern text
  uint32_t flag;      // name lists: nonzero = test the full path; line list: ENABLE or DISABLE
  uint32_t hits;      // successful matches of this node so far
  MatchFn matcher;    // wildcard_match or regex_match
  PatternList* next;  // following node, or null
};

// The prefix that marks a single pattern as a regular expression.
inline constexpr char REGEX_PREFIX[] = "::";

// Removes a leading "::" from `pattern` in place, moving the rest of the text to the front.
// Returns true when the prefix was there (the pattern is then a regular expression), false when
// the text is unchanged.
inline bool strip_regex_prefix(char* pattern) {
  if (pattern == nullptr || pattern[0] != ':' || pattern[1] != ':') return false;
  std::memmove(pattern, pattern + 2, std::strlen(pattern + 2) + 1);
  return true;
}

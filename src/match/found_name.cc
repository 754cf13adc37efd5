/*
 * Decides on a found entry in up to two tests: the long name against the given pattern, with an
 * exception for dotless names, then the long or short name against the regular expression. A
 * failed test is traced and rejects the entry.
 */
#include "match/found_name.h"

#include <cstring>

#include "match/regex.h"

namespace {

constexpr unsigned TRACE_LFN_MISMATCH = 6101;
constexpr unsigned TRACE_REGEX_MISMATCH = 6102;

// The dotless names that the directory search admits although the pattern needs a dot.
bool admits_dotless_name(const char* pattern) {
  size_t length = std::strlen(pattern);
  // Also keeps the index length - 2 below from wrapping around.
  if (length <= 1) return true;
  if (pattern[length - 1] == '.') return true;
  return pattern[length - 2] == '.' && pattern[length - 1] == '*';
}

bool passes_given_pattern(const char* long_name, const char* given_pattern,
                          const char* regular_pattern, MatchFn name_matcher) {
  MatchFn matcher = regular_pattern != nullptr ? regex_match : name_matcher;
  if (matcher(long_name, given_pattern) != 0) return true;
  // Only a name without a dot gets a second chance: "README" passes for "*.*" even if the matcher
  // refuses it, "a.txt" does not.
  if (std::strchr(long_name, '.') != nullptr) return false;
  return admits_dotless_name(given_pattern);
}

}  // namespace

bool accept_found_name(const char* long_name, const char* short_name, const char* given_pattern,
                       const char* regular_pattern, MatchFn name_matcher, std::FILE* trace) {
  if (given_pattern != nullptr &&
      !passes_given_pattern(long_name, given_pattern, regular_pattern, name_matcher)) {
    if (trace != nullptr) std::fprintf(trace, "%5u>Not OK. Fails LFN match.\n", TRACE_LFN_MISMATCH);
    return false;
  }
  // With both patterns null, every entry is accepted.
  if (regular_pattern == nullptr) return true;
  if (regex_match(long_name, regular_pattern) != 0) return true;
  bool try_short = given_pattern == nullptr && short_name != nullptr && short_name[0] != 0;
  if (try_short && regex_match(short_name, regular_pattern) != 0) return true;
  if (trace != nullptr)
    std::fprintf(trace, "%5u>Not OK. \"%s\" does not match regex \"%s\"\n", TRACE_REGEX_MISMATCH,
                 long_name, regular_pattern);
  return false;
}

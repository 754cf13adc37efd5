/*
 * Checks wildcard_match with a fixed table, with every short combination from two small alphabets,
 * and with long names under many stars. The exhaustive test takes its expected results from
 * reference_match, a plain recursive matcher that is simple but too slow for the long names.
 */
#include "match/wildcard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Folds "a" to "z" only.
unsigned char fold(unsigned char c) {
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

struct WildcardCase {
  const char* text;
  const char* pattern;
  int expected;
};

// The pattern has to cover the whole text, so "ab?" rejects "ab" and "~$" rejects "abc~". Here
// "*.*" needs a real dot; brackets and backslashes are ordinary characters.
const WildcardCase WILDCARD_CASES[] = {
    {"", "*", 1},
    {"anything.at.all", "*", 1},
    {"", "", 1},
    {"a", "", 0},
    {"ab", "ab*", 1},
    {"abcb", "*b", 1},
    {"aXbYbZc", "a*b*c", 1},
    {"aXbYbZ", "a*b*c", 0},
    {"", "?", 0},
    {"a", "??", 0},
    {"ab", "ab?", 0},
    {"abc", "ab?", 1},
    {"README.TXT", "readme.txt", 1},
    {"readme.txt", "README.TXT", 1},
    {"\xE9", "\xC9", 0},  // no folding beyond ASCII
    {"\xC9", "\xC9", 1},
    {"README", "*.*", 0},
    {"a.b", "*.*", 1},
    {"[a]", "[a]", 1},
    {"a", "[a]", 0},
    {"a\\b", "a\\b", 1},
    {"~$", "~$", 1},
    {"abc~", "~$", 0},
    {"x", "***", 1},
    {"", "**?", 0},
    {"@", "`", 0},  // only letters fold: '@' and '`' differ by 0x20 too
    {"[", "{", 0},
};

TEST(WildcardMatch, Table) {
  for (const WildcardCase& c : WILDCARD_CASES)
    EXPECT_EQ(wildcard_match(c.text, c.pattern), c.expected)
        << "text '" << c.text << "' pattern '" << c.pattern << "'";
}

// The star tries every run length, longest first, by recursion over the suffixes.
bool reference_match(const unsigned char* t, const unsigned char* p) {
  while (*t != 0 && *p != 0) {
    if (*p == '*') {
      // The length is unsigned, so 0 has to be tested inside the loop before the decrement. The
      // star thus also gets its chance to match nothing.
      for (size_t i = std::strlen(reinterpret_cast<const char*>(t));; --i) {
        if (reference_match(t + i, p + 1)) return true;
        if (i == 0) return false;
      }
    }
    if (*p != '?' && fold(*p) != fold(*t)) return false;
    ++p;
    ++t;
  }
  while (*p == '*') ++p;
  // Stars left over at the end of the text match nothing and were skipped; any other remainder on
  // either side is a mismatch.
  return *t == 0 && *p == 0;
}

// Builds the strings length by length, starting from the empty one. The range from begin to end
// holds those of the previous length; end is fixed before the loop because out grows during it.
void all_strings(const std::string& alphabet, size_t max_length, std::vector<std::string>& out) {
  out.assign(1, "");
  for (size_t begin = 0, length = 1; length <= max_length; ++length) {
    size_t end = out.size();
    for (size_t i = begin; i < end; ++i)
      for (char c : alphabet) out.push_back(out[i] + c);
    begin = end;
  }
}

TEST(WildcardMatch, AgreesWithExhaustiveSearch) {
  std::vector<std::string> patterns;
  std::vector<std::string> texts;
  // Four characters up to length 5 give 1 + 4 + 16 + 64 + 256 + 1024 = 1365 patterns. Three give
  // 364 texts, so about 497,000 pairs are compared.
  all_strings("a*?B", 5, patterns);
  all_strings("abA", 5, texts);
  for (const std::string& p : patterns)
    for (const std::string& t : texts) {
      bool expected = reference_match(reinterpret_cast<const unsigned char*>(t.c_str()),
                                      reinterpret_cast<const unsigned char*>(p.c_str()));
      ASSERT_EQ(wildcard_match(t.c_str(), p.c_str()), expected ? 1 : 0)
          << "text '" << t << "' pattern '" << p << "'";
    }
}

// The failing patterns matter most, as a matcher that retries every star would take very long to
// reject them. "bb" fails because the name ends in a single "b".
TEST(WildcardMatch, ManyStarsOnLongNames) {
  std::string name(255, 'a');
  EXPECT_EQ(wildcard_match(name.c_str(), "*a*a*a*a*b"), 0);
  EXPECT_EQ(wildcard_match(name.c_str(), "*a*a*a*a*a*a*a*a*a*a*a*a*?"), 1);
  name.back() = 'b';
  EXPECT_EQ(wildcard_match(name.c_str(), "*a*a*a*a*b"), 1);
  EXPECT_EQ(wildcard_match(name.c_str(), "*a*a*a*a*ab"), 1);
  EXPECT_EQ(wildcard_match(name.c_str(), "*a*a*a*a*bb"), 0);
}

}  // namespace

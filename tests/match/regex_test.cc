/*
 * Checks the regex matcher against fixed tables and against a second, simpler matcher written
 * here. reference_read turns the front of a pattern into one atom, reference_step matches atoms by
 * backtracking, and reference_match tries the starting places. A random test then demands that
 * both matchers agree on the match and on whether the pattern is valid. The remaining tests cover
 * the error position, long names, the text limit and the timer hook.
 */
#include "match/regex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

// Folds "a" to "z" only.
unsigned char fold(unsigned char c) {
  // Folding moves "a" (97) to 97 - 97 + 65 = 65, which is "A". Bytes of 128 and more stay as they
  // are, so \xE9 and \xC9 remain different.
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

struct RegexCase {
  const char* name;
  const char* pattern;
  int expected;
};

// An unanchored pattern may start later in the name: "aaaab" matches "a{2,3}b" from its second
// "a", but "^a{2,3}b" fails because four "a" stand before the "b".
const RegexCase REGEX_CASES[] = {
    // anchors and the search for a place
    {"ABCD", "^abc", 1},
    {"xabc", "^abc", 0},
    {"xABC", "abc$", 1},
    {"abcx", "abc$", 0},
    {"abcd", "bc", 1},
    {"", "$", 1},
    {"a", "$", 0},
    {"", "^$", 1},
    {"ab", "x*$", 0},  // the end of a non-empty name is never a start
    {"abx", "x*$", 1},
    {"abc", "x*", 1},
    {"", "x*", 1},
    {"", "", 1},
    {"abc", "", 1},
    {"abc", "^", 1},
    // quantifiers
    {"xaa", "a{2}", 1},
    {"aaa", "a{2}", 1},
    {"xa", "a{2}", 0},
    {"aab", "a{2,3}b", 1},
    {"aaaab", "a{2,3}b", 1},
    {"ab", "a{2,3}b", 0},
    {"aaaab", "^a{2,3}b", 0},
    {"aaaab", "^a{2}b", 1},  // {min} has no upper bound
    {"b", "^a{,1}b", 1},
    {"aab", "^a{,1}b", 0},
    {"aab", "^a{}b", 1},
    {"aab", "^a{,}b", 1},
    {"ab", "^a{0,0}b", 0},
    {"b", "^a{0,0}b", 1},
    {"aaab", "^a{3,1}b", 0},  // an empty count range allows nothing
    {"aaab", "^a{3,1}?b", 0},
    {"xaby", "x.*?y", 1},
    {"xaby", "x.*y", 1},
    {"xab", "x.*?y", 0},
    {"xab", "x.*y", 0},
    {"ac", "^ab?c", 1},
    {"abbc", "^ab?c", 0},
    {"abbc", "^ab+c", 1},
    {"ac", "^ab+c", 0},
    {"a*", "a**", 1},  // the second star is a literal
    {"aaa", "^a**", 0},
    {"*", "*", 1},
    {"{x}", "{x}", 1},
    // sets
    {"d", "[a-c-e]", 1},
    {"f", "[a-c-e]", 0},
    {"a", "[]", 0},
    {"", "[]", 0},
    {"q", "[^]", 1},
    {"", "[^]", 0},
    {"a", "[^a]", 0},
    {"ab", "^[^a]", 0},
    {"b", "[^a]", 1},
    {"_", "[A-z]", 0},  // folded range ends: the letters only
    {"q", "[A-z]", 1},
    {"Q", "[a-z]", 1},
    {"\\", "[\\]", 1},  // the backslash is a member
    {"]", "[]]", 0},    // "[]" is empty, then a literal "]"
    {"x]", "x[]]", 0},
    {"-", "[-a]", 1},
    {"b", "[-a]", 0},
    {"Z", "^[a-]]", 1},  // "-]" ends the range at "]" and the set goes on
    {"^", "^[a-]]", 0},
    {"[", "^[a-]]]", 0},  // "[", then "]", then a literal "]"
    {"[]", "^[a-]]]", 1},
    {"_", "[c-a]", 0},  // a reversed range enters only its start
    {"c", "[c-a]", 1},
    {"a", "[c-a]", 0},
    {"b", "[c-a-c]", 1},  // the range after a range starts after the previous end
    // escapes
    {"a", "\\101", 1},
    {"A", "\\101", 1},
    {"A1", "^\\1011", 1},  // the fourth digit is a literal
    {"a2", "\\d+", 1},
    {"ab", "\\d", 0},
    {"7", "\\D", 0},
    {"x", "\\D", 1},
    {"", "\\D", 0},
    {"a\tb", "a\\tb", 1},
    {"a.b", "a\\.b", 1},
    {"axb", "a\\.b", 0},
    {"axb", "a.b", 1},
    {"[x", "\\[x", 1},
    {"a\\b", "a\\\\b", 1},
    {"\xE9", "\\351", 1},  // a code of 128 or more matches the byte of that value
    {"\xC9", "\\351", 0},
    {"\xE9", "\xC9", 0},
    {"\xFF", "\\777", 0},  // no byte has the code 511
    // ordinary characters
    {"a|b", "a|b", 1},
    {"a", "a|b", 0},
    {"(ab)", "(ab)", 1},
    // malformed patterns never match
    {"ab", "a^b", 0},
    {"a$b", "a$b", 0},
    {"+a", "+a", 0},
    {"aa", "a*+", 0},
    {"ab", "[ab", 0},
    {"aa", "a{2", 0},
    {"w", "\\w", 0},
    {"a", "a\\", 0},
};

TEST(RegexMatch, Table) {
  for (const RegexCase& c : REGEX_CASES)
    EXPECT_EQ(regex_match(c.name, c.pattern), c.expected)
        << "name '" << c.name << "' pattern '" << c.pattern << "'";
}

struct SyntaxCase {
  const char* pattern;
  bool valid;
};

// These rows concern the form of the pattern alone. "a{3,1}" style ranges are not errors of form,
// whereas an unclosed bracket, a second "^" or an unknown escape is.
const SyntaxCase SYNTAX_CASES[] = {
    {"", true},
    {"abc", true},
    {"^abc", true},
    {"abc$", true},
    {"$", true},
    {"^$", true},
    {"a*?", true},
    {"a{1,2}?b", true},
    {"[a-]]", true},
    {"[^]", true},
    {"\\101\\d\\D\\t", true},
    {"a**", true},
    {"*a", true},
    {"{}", true},
    {"a{}", true},
    {"a{,}", true},
    {"a{12}", true},
    {"a^b", false},
    {"a$b", false},
    {"$$", false},
    {"+a", false},
    {"?a", false},
    {"a*+", false},
    {"a*??", false},
    {"a???", false},
    {"[ab", false},
    {"[a-", false},
    {"[", false},
    {"a{2", false},
    {"a{2,3", false},
    {"a{x}", false},
    {"a{1,2,3}", false},
    {"a{ 1}", false},
    {"\\w", false},
    {"\\n", false},
    {"\\]", false},
    {"a\\", false},
    {"^^a", false},
};

TEST(RegexSyntax, Table) {
  for (const SyntaxCase& c : SYNTAX_CASES) {
    // regex_pattern_valid treats a caret as an error, so a leading one has to be skipped first.
    // That is why "^^a" is still invalid.
    const char* rest = c.pattern[0] == '^' ? c.pattern + 1 : c.pattern;  // as the callers do
    EXPECT_EQ(regex_pattern_valid(rest), c.valid) << "pattern '" << c.pattern << "'";
  }
}

// With no subject the result is 0 for a valid pattern, otherwise the position of the error counted
// from 1. In "ab+?+" the last "+" has nothing to repeat and is the fifth character.
TEST(RegexSyntax, StepWithoutSubjectPointsAtTheError) {
  EXPECT_EQ(regex_step(nullptr, "abc"), 0);
  EXPECT_EQ(regex_step(nullptr, "^abc"), 1);  // the caller removes a leading caret
  EXPECT_EQ(regex_step(nullptr, "ab+?+"), 5);
  EXPECT_EQ(regex_step(nullptr, "ab$c"), 3);
}

// With a subject, 0 means a match, the reverse of regex_match. The pattern need not use up the
// subject: "ab" matches the front of "abcd".
TEST(RegexMatch, StepMatchesAtTheFrontOnly) {
  EXPECT_EQ(regex_step("abcd", "ab"), 0);
  EXPECT_EQ(regex_step("abcd", "a.*d$"), 0);
  EXPECT_NE(regex_step("xabc", "ab"), 0);
  EXPECT_NE(regex_step("abc", "abc\\d"), 0);
  EXPECT_NE(regex_step("abc", "^abc"), 0);
}

// The backtracking search written the plain way: a quantified atom takes as many characters as
// it can, then hands the rest of the pattern every count from there down to its minimum.
struct ReferenceAtom {
  // Indexed by the byte value. Entry 0 stays false for every kind of atom, so a repetition cannot
  // run past the end of the name.
  bool accepts[256];
  bool end_of_pattern = false;
  bool end_anchor = false;
  long min_count = 1;
  long max_count = 1;
  const char* next = nullptr;
};

// Reads one atom with its quantifier from p and returns false if it is malformed. On success
// either one of the two end flags is set, or next points behind the atom. next is not set at an
// end, so callers must test the flags first.
bool reference_read(const char* p, ReferenceAtom& a) {
  std::memset(a.accepts, 0, sizeof a.accepts);
  auto literal = [&a](unsigned v) {
    // A value of 256 or more accepts no byte: "\777" is 511 and is valid but can never match.
    for (unsigned c = 1; c < 256 && v < 256; ++c)
      if (fold(static_cast<unsigned char>(c)) == fold(static_cast<unsigned char>(v)))
        a.accepts[c] = true;
  };
  unsigned char c = static_cast<unsigned char>(*p++);
  if (c == 0) return a.end_of_pattern = true;
  if (c == '$' && *p == 0) return a.end_anchor = true;
  // "+" and "?" need an atom before them, while "*" and "{" in this place fall through to the
  // literal case. This is how the second star of "a**" becomes an ordinary character.
  if (c == '$' || c == '^' || c == '+' || c == '?') return false;
  if (c == '.') {
    for (int i = 1; i < 256; ++i) a.accepts[i] = true;
  } else if (c == '[') {
    bool negate = *p == '^';
    if (negate) ++p;
    // Larger than 256 because a range that ends at byte 255 leaves 256 as the next start.
    bool member[512] = {};
    int last = -1;
    // The closing bracket is tested before anything else, so "[]" is an empty set and "[^]"
    // accepts any character.
    for (; *p != ']'; ++p) {
      if (*p == 0) return false;
      // A "-" with no member before it is a literal. Otherwise the next character is the range
      // end, even when it is "]".
      if (*p == '-' && last >= 0) {
        if (*++p == 0) return false;
        int end = fold(static_cast<unsigned char>(*p));
        // After a range, last is one past its end. In "[a-c-e]" the second range therefore runs
        // from "D" to "E", and the set covers A to E.
        int start = last < 256 ? fold(static_cast<unsigned char>(last)) : last;
        // Entered separately because a reversed range such as "[c-a]" skips the loop below.
        member[start] = true;
        for (int v = start; v <= end; ++v) member[v] = true;
        last = end + 1;
      } else {
        last = fold(static_cast<unsigned char>(*p));
        member[last] = true;
      }
    }
    ++p;
    // The table is filled with folded members and asked with folded bytes, so a set ignores case,
    // also when it is negated.
    for (int i = 1; i < 256; ++i)
      a.accepts[i] = member[fold(static_cast<unsigned char>(i))] != negate;
  } else if (c == '\\') {
    c = static_cast<unsigned char>(*p++);
    if (c == '.' || c == '[' || c == '\\') {
      literal(c);
    } else if (c == 't') {
      literal('\t');
    } else if (c == 'd' || c == 'D') {
      for (int i = 1; i < 256; ++i) a.accepts[i] = (i >= '0' && i <= '9') == (c == 'd');
    } else if (c >= '0' && c <= '7') {
      unsigned v = c - '0';
      // At most three octal digits are taken: "\1011" gives 65, and the last "1" is left as the
      // next atom.
      for (int n = 1; n < 3 && *p >= '0' && *p <= '7'; ++n) v = v * 8 + (*p++ - '0');
      literal(v);
    } else {
      return false;
    }
  } else {
    literal(c);
  }
  if (*p == '*' || *p == '+' || *p == '?') {
    a.min_count = *p == '+' ? 1 : 0;
    a.max_count = *p == '?' ? 1 : 0x7FFFFFFF;
    ++p;
  } else if (*p == '{') {
    std::string inside;
    for (++p; *p != '}'; ++p) {
      if (*p == 0) return false;
      inside += *p;
    }
    ++p;
    size_t comma = inside.find(',');
    // Only digits and a single comma may stand between the braces; a space makes the pattern
    // invalid.
    if (inside.find_first_not_of("0123456789,") != std::string::npos ||
        (comma != std::string::npos && inside.find(',', comma + 1) != std::string::npos))
      return false;
    std::string low = inside.substr(0, comma);
    std::string high = comma == std::string::npos ? "" : inside.substr(comma + 1);
    // A missing minimum is 0 and a missing maximum is unlimited. So "{2}" means two or more, and
    // "{,1}" means none or one.
    a.min_count = low.empty() ? 0 : std::stol(low);
    a.max_count = high.empty() ? 0x7FFFFFFF : std::stol(high);
  } else {
    a.next = p;
    return true;
  }
  // The lazy mark is read and dropped: it changes how long a match is, not whether there is one.
  if (*p == '?') ++p;
  a.next = p;
  return true;
}

bool reference_step(const unsigned char* s, const char* p) {
  for (;;) {
    ReferenceAtom a;
    if (!reference_read(p, a)) return false;
    if (a.end_of_pattern) return true;
    if (a.end_anchor) return *s == 0;
    long taken = 0;
    while (taken < a.max_count && s[taken] != 0 && a.accepts[s[taken]]) ++taken;
    if (taken < a.min_count) return false;
    // A single atom has just one possible count, so the loop goes on without recursion.
    if (a.min_count == 1 && a.max_count == 1) {
      ++s;
      p = a.next;
      continue;
    }
    // For "a{2,3}b" on "aaab", three are taken and "b" follows. If the rest failed, two would be
    // tried next, but never fewer than the minimum.
    for (long count = taken; count >= a.min_count; --count)
      if (reference_step(s + count, a.next)) return true;
    return false;
  }
}

// Walks the atoms without a name until the end or a final "$". A fault in any atom makes the whole
// pattern invalid.
bool reference_valid(const std::string& pattern) {
  ReferenceAtom a;
  for (const char* p = pattern.c_str() + (pattern[0] == '^' ? 1 : 0);; p = a.next) {
    if (!reference_read(p, a)) return false;
    if (a.end_of_pattern || a.end_anchor) return true;
  }
}

bool reference_match(const std::string& name, const std::string& pattern) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(name.c_str());
  if (pattern[0] == '^') return reference_step(s, pattern.c_str() + 1);
  if (name.empty()) return reference_step(s, pattern.c_str());
  // The end of a non-empty name is not tried as a start, so "x*$" fails on "ab". An empty name
  // needs its own call above, since this loop would not run.
  for (size_t i = 0; i < name.size(); ++i)
    if (reference_step(s + i, pattern.c_str())) return true;
  return false;
}

// The fixed seed makes a failure repeatable with the same library. Patterns have 0 to 5 tokens and
// names 0 to 8 characters, short enough for plain backtracking. Many token sequences are malformed
// on purpose, which tests the validity check as well.
TEST(RegexMatch, AgreesWithBacktrackingSearch) {
  static const char* const TOKENS[] = {
      "a",     "b",     "A",  ".",     "[ab]", "[^a]",  "[a-c-e]", "\\d",   "\\D",
      "\\101", "\\.",   "*",  "+",     "?",    "*?",    "{1,2}",   "{2}",   "{,1}",
      "{}",    "$",     "^",  "x",     "[]",   "[^]",   "\\351",   "{0,3}", "[-.]",
      "+?",    "{2,}?", "\\", "[a-]]", "{1,",  "[A-z]", "\\w",     "1",     "??",
  };
  static const char ALPHABET[] = "abAB1.x*-\xE9]";
  std::mt19937 random(12345);
  auto pick = [&random](size_t n) {
    return std::uniform_int_distribution<size_t>(0, n - 1)(random);
  };
  for (int round = 0; round < 200000; ++round) {
    std::string pattern;
    for (size_t n = pick(6); n > 0; --n) pattern += TOKENS[pick(std::size(TOKENS))];
    std::string name;
    for (size_t n = pick(9); n > 0; --n) name += ALPHABET[pick(sizeof ALPHABET - 1)];
    ASSERT_EQ(regex_match(name.c_str(), pattern.c_str()), reference_match(name, pattern) ? 1 : 0)
        << "name '" << name << "' pattern '" << pattern << "'";
    ASSERT_EQ(regex_pattern_valid(pattern.c_str() + (pattern[0] == '^' ? 1 : 0)),
              reference_valid(pattern))
        << "pattern '" << pattern << "'";
  }
}

// Plain backtracking would try a huge number of ways to split the run of "a" between the stars.
// With "a{255}$" each ".*" has to give up everything; "a{256}" asks for one more than the name
// holds.
TEST(RegexMatch, AdversarialPatternsOnLongNames) {
  std::string name(255, 'a');
  EXPECT_EQ(regex_match(name.c_str(), "a*a*a*a*a*a*a*a*a*a*a*a*b"), 0);
  EXPECT_EQ(regex_match(name.c_str(), "^.*.*.*.*.*.*.*.*.*.*a{255}$"), 1);
  EXPECT_EQ(regex_match(name.c_str(), "^.*.*.*.*.*.*.*.*.*.*a{256}"), 0);
  name.back() = 'b';
  EXPECT_EQ(regex_match(name.c_str(), "a*a*a*a*a*a*a*a*a*a*a*a*b$"), 1);
}

// The name first fills the limit exactly and ends in "b". The "c" added after it lies beyond the
// limit, so neither "bc" nor "c$" may find it, while "a+b" still matches.
TEST(RegexMatch, TextsBeyondTheLimitAreMatchedWithinIt) {
  std::string name(REGEX_TEXT_LIMIT, 'a');
  name.back() = 'b';
  EXPECT_EQ(regex_match(name.c_str(), "a+b$"), 1);
  name += "c";
  EXPECT_EQ(regex_match(name.c_str(), "a+b"), 1);
  EXPECT_EQ(regex_match(name.c_str(), "bc"), 0);
  EXPECT_EQ(regex_match(name.c_str(), "c$"), 0);
  EXPECT_EQ(regex_match(name.c_str(), "^a*"), 1);
}

// Entry 1 counts the calls at the start of a match, entry 0 those at its end.
int hook_calls[2];
void count_hook(bool start) {
  ++hook_calls[start ? 1 : 0];
}

TEST(RegexMatch, TimerHookBracketsEveryCall) {
  hook_calls[0] = hook_calls[1] = 0;
  regex_timer_hook = count_hook;
  regex_match("abc", "b");
  regex_match("abc", "^x");
  // Removing the hook keeps later matches from being counted, here the fourth call and then those
  // of other tests.
  regex_timer_hook = nullptr;
  regex_match("abc", "b");
  EXPECT_EQ(hook_calls[1], 2);
  EXPECT_EQ(hook_calls[0], 2);
}

}  // namespace

/*
 * Exercises a linked list of enable and disable patterns, and the helper that removes a leading
 * "::" from a pattern. The fixture links four nodes, and the tests walk them with
 * match_line_patterns, reading the result, the hit counters and the trace.
 */
#include "match/line_patterns.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "match/regex.h"
#include "match/wildcard.h"

namespace {

// The nodes point into the fixture's own arrays and at each other. Each test gets a new fixture,
// so the hit counters start at 0.
class LinePatternsMatch : public testing::Test {
 protected:
  char c_files[8] = "*.c";
  char a_names[8] = "a*";
  char h_files[8] = "*.h";
  char tilde[8] = "~$";
  PatternList nodes[4] = {
      {c_files, ENABLE, 0, wildcard_match, &nodes[1]},
      {a_names, ENABLE, 0, wildcard_match, &nodes[2]},
      {h_files, DISABLE, 0, wildcard_match, &nodes[3]},
      {tilde, DISABLE, 0, regex_match, nullptr},
  };
};

// "a.c" fits both "*.c" and "a*", yet only the first node is counted. "a.x" then reaches the
// second. Nodes of the other kind are passed over, so "b.h" fails for ENABLE and matches for
// DISABLE.
TEST_F(LinePatternsMatch, OnlyTheFirstMatchOfTheKindCounts) {
  EXPECT_TRUE(match_line_patterns(nodes, "a.c", ENABLE, nullptr));
  EXPECT_EQ(nodes[0].hits, 1u);
  EXPECT_EQ(nodes[1].hits, 0u);
  EXPECT_TRUE(match_line_patterns(nodes, "a.x", ENABLE, nullptr));
  EXPECT_EQ(nodes[1].hits, 1u);
  EXPECT_FALSE(match_line_patterns(nodes, "a.c", DISABLE, nullptr));
  EXPECT_FALSE(match_line_patterns(nodes, "b.h", ENABLE, nullptr));
  EXPECT_TRUE(match_line_patterns(nodes, "b.h", DISABLE, nullptr));
  EXPECT_TRUE(match_line_patterns(nodes, "b.c~", DISABLE, nullptr));
  EXPECT_EQ(nodes[2].hits, 1u);
  EXPECT_EQ(nodes[3].hits, 1u);
  EXPECT_FALSE(match_line_patterns(nullptr, "a.c", ENABLE, nullptr));
}

TEST_F(LinePatternsMatch, TracesTheMatch) {
  std::FILE* stream = std::tmpfile();
  match_line_patterns(nodes, "b.h", DISABLE, stream);
  // No disable node fits "b.x", so this call must add nothing to the text compared below.
  match_line_patterns(nodes, "b.x", DISABLE, stream);
  std::rewind(stream);
  char buffer[256] = {};
  std::string text(buffer, std::fread(buffer, 1, sizeof buffer - 1, stream));
  std::fclose(stream);
  ASSERT_GE(text.size(), 5u);
  EXPECT_EQ(text.substr(5), ">Disable pattern Match: (b.h) (*.h)\n");
}

TEST(PatternListMatch, StripRegexPrefix) {
  struct {
    const char* before;
    const char* after;
    bool stripped;
  } const rows[] = {
      {"::~$", "~$", true}, {"::", "", true},        {":x", ":x", false},
      {"", "", false},      {"a::b", "a::b", false}, {":::a", ":a", true},
  };
  for (const auto& row : rows) {
    // The prefix is removed in place, so the text needs a writable copy. Of ":::a" just the first
    // two colons go, which leaves ":a".
    char text[16];
    std::snprintf(text, sizeof text, "%s", row.before);
    EXPECT_EQ(strip_regex_prefix(text), row.stripped) << row.before;
    EXPECT_STREQ(text, row.after);
  }
}

}  // namespace

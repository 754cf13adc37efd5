/*
 * Feeds single words to add_exclusion_pattern and inspects what was appended at the tail of the
 * global exclusion list, together with the returned flag that says whether a bracketed list is
 * still open. Nodes pile up from row to row within a test, so a new node is recognised by a
 * changed tail. The fixture frees the list after each test, because the settings outlive it.
 */
#include "cmdline/exclusion_patterns.h"

#include <gtest/gtest.h>

#include <string>

#include "cmdline/settings.h"
#include "control/memory.h"

namespace {

class ExclusionPattern : public ::testing::Test {
 protected:
  // The link is read before its node is freed, and the queue is then reset so that head and tail
  // don't point at freed memory.
  void TearDown() override {
    for (PatternList* node = g_settings.exclusion_list.head; node;) {
      PatternList* next = node->next;
      counted_free(node->pattern);
      counted_free(node);
      node = next;
    }
    g_settings.exclusion_list = PatternQueue();
  }
  const PatternList* last() const { return g_settings.exclusion_list.tail; }
};

struct WordCase {
  const char* word;
  bool list_open;
  const char* pattern;  // nullptr: no node
  unsigned flag;
  bool still_open;
};

// In an open list "]" ends the pattern, so "a]b" leaves "a" at the tail; outside one it is
// ordinary text.
TEST_F(ExclusionPattern, Words) {
  const WordCase cases[] = {
      {"*.obj", false, "*.obj", 0, false},
      {"\\src\\*.o", false, "src\\*.o", 1, false},
      {"\"a b\"", false, "a b", 0, false},
      {"\\\"a b\"  ", false, "a b", 1, false},
      {"name  ", false, "name", 0, false},
      {"\"", false, "\"", 0, false},  // a lone quote is no pair
      {"a]b", false, "a]b", 0, false},
      {"a]b", true, "a", 0, false},
      {"a", true, "a", 0, true},
      {"\"x y\"]", true, "x y", 0, false},
      {"]", true, nullptr, 0, false},
      {"", true, nullptr, 0, true},
  };
  for (const WordCase& c : cases) {
    const PatternList* before = last();
    std::string argument = c.word;
    bool open = add_exclusion_pattern(argument.c_str(), c.list_open, 1);
    EXPECT_EQ(argument, c.word) << "the argument is read again in later passes";
    EXPECT_EQ(open, c.still_open) << c.word;
    if (!c.pattern) {
      EXPECT_EQ(last(), before) << c.word;
      continue;
    }
    // Fatal on purpose: with no node added, the tail may be null and the next line would
    // dereference it.
    ASSERT_NE(last(), before) << c.word;
    EXPECT_STREQ(last()->pattern, c.pattern);
    EXPECT_EQ(last()->flag, c.flag) << c.word;
  }
}

TEST_F(ExclusionPattern, OtherPassesOnlyTrackTheList) {
  EXPECT_FALSE(add_exclusion_pattern("a]", true, 2));
  EXPECT_TRUE(add_exclusion_pattern("a", true, 0));
  EXPECT_EQ(g_settings.exclusion_list.head, nullptr);
}

}  // namespace

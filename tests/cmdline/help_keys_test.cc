/*
 * Checks how the switch at the start of a help line is cut out and compared. switch_key_end finds
 * where the key stops, switch_key_is matches a given text against that key, and the last test
 * applies both to the real help table to find keys that occur more than once.
 */
#include "cmdline/help_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "cmdline/help_tables.h"

namespace {

struct KeyCase {
  const char* line;
  const char* key;
};

// One row per rule of the key's end, with the neighbours it must be told apart from.
const KeyCase KEY_CASES[] = {
    {"/", "/"},
    {"/S          List", "/S"},
    {"/S[:n]      List", "/S"},
    {"/[!p1 ...]  Leave out", "/[!"},
    {"/[\\lo,hi]   List", "/[\\"},
    {"/(format)   Output", "/("},
    {"/{format}   The same", "/{"},
    {"/FTP:U      Ask", "/FTP:U"},
    {"/ftp:u:name The user", "/ftp:u:"},
    {"/SHA:n      Toggle", "/SHA:"},
    {"/D:run,sleep Duty", "/D:run"},
    {"/D:letters  Debugging", "/D:"},
    {"/V:cols     Vertical", "/V:cols"},
    {"/V:letters  Version", "/V:"},
    {"/T+[X?]     Adds", "/T+["},
    {"/T+letters  An attribute", "/T+"},
    {"/T-         Toggle", "/T-"},
    {"/S:n        List", "/S:n"},
    {"/S:+n       List", "/S:+n"},
    {"/-J:n       Depth", "/-J:n"},
    {"/S:*        Toggle", "/S:*"},
    {"/S:form     Size", "/S:"},
    {"/:-G        List", "/:-G"},
    {"/:          Toggle", "/:"},
    {"/\\:#        Toggle", "/\\:"},
    {"/.:?name:=folder Define", "/.:?"},
    {"/.:file     Read", "/.:"},
    {"/R          Patterns", "/R"},
    {"/R: file    Colours", "/R"},
    {"/R:*ANSI    Colours", "/R:*ANSI"},
    {"/R:*        Everywhere", "/R:*"},
    {"/R:?color   Default", "/R:?color"},
    {"/R:?def     Add", "/R:?"},
    {"/R:file     Read", "/R:"},
    {"/&-         Reverse", "/&-"},
    {"/PathExt:list The same", "/PathExt:"},
    {"/Z[:n]      Cut", "/Z"},
    {"/Y", "/Y"},
};

TEST(SwitchKey, EachRuleEndsTheKeyInItsPlace) {
  for (const KeyCase& c : KEY_CASES) {
    // The result marks the end of a prefix of the line. "/S:n" keeps its placeholder, while
    // "/S:form" is cut back to "/S:" because a longer word follows the colon.
    std::string key(c.line, switch_key_end(c.line));
    EXPECT_EQ(key, c.key) << c.line;
  }
}

// Length counts as well as spelling: the key here is the four characters "/S:n", so neither the
// shorter "/S" nor the longer "/S:nn" matches.
TEST(SwitchKey, ComparisonTakesTheWholeKeyInAnyCase) {
  const char* line = "/S:n        List the subfolders to n levels.";
  EXPECT_TRUE(switch_key_is(line, "/s:N", 4, true));
  EXPECT_FALSE(switch_key_is(line, "/s:N", 4, false));
  EXPECT_FALSE(switch_key_is(line, "/S", 2, true));
  EXPECT_FALSE(switch_key_is(line, "/S:nn", 5, true));
}

TEST(HelpTables, EveryFullHelpKeyNamesOneEntryExceptTheTwoSharedOnes) {
  int shared = 0, options = 0;
  for (int i = 0; FULL_HELP_TABLE[i]; ++i) {
    const char* line = FULL_HELP_TABLE[i];
    if (line[0] != '/') continue;
    ++options;
    std::string key(line, switch_key_end(line));
    // Only earlier lines are searched, so a pair is counted once. A key on three lines would add
    // 3, so a total of 2 means two keys with two lines each.
    for (int j = 0; j < i; ++j) {
      const char* earlier = FULL_HELP_TABLE[j];
      if (earlier[0] == '/' && switch_key_is(earlier, key.c_str(), key.size(), true)) ++shared;
    }
  }
  // Adding or removing a line that starts with a slash must go with a change of this constant.
  EXPECT_EQ(options, FULL_HELP_OPTION_LINES);
  EXPECT_EQ(shared, 2);
}

}  // namespace

#include "output/color_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdline/settings.h"
#include "match/regex.h"
#include "match/wildcard.h"

namespace {

// What one table entry should hold; `matcher` is compared by identity.
struct Expected {
  const char* pattern;
  uint32_t mask;
  uint16_t color;
  MatchFn matcher;
  bool no_extension;
};

struct ParseCase {
  std::vector<const char*> texts;  // parsed one after the other
  std::vector<Expected> entries;
};

class ColorTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_settings;
    g_settings.default_color = 0x07;
    g_settings.default_color_matcher = wildcard_match;
    release_color_table();
  }
  void TearDown() override {
    release_color_table();
    g_settings = saved_;
  }
  Settings saved_;
};

TEST_F(ColorTableTest, DefinitionsAppendEntriesInOrder) {
  const ParseCase cases[] = {
      {{"exe com:bright red;txt:green"},
       {{"exe", 0, 0x0C, nullptr, false},
        {"com", 0, 0x0C, nullptr, false},
        {"txt", 0, 0x02, nullptr, false}}},
      // The ":" is looked for past a ";", so "com;txt" is one extension word.
      {{"exe com;txt:red"},
       {{"exe", 0, 0x04, nullptr, false}, {"com;txt", 0, 0x04, nullptr, false}}},
      {{"  .EXE\t..Txt   :0A"},
       {{"exe", 0, 0x0A, nullptr, false}, {".txt", 0, 0x0A, nullptr, false}}},
      {{"Dir:yellow on blue;DIRS hidden JUNCTION virtual:1F"},
       {{"dir", 0x10, 0x16, nullptr, false},
        {"dirs", 0x410, 0x1F, nullptr, false},
        {"hidden", 0x2, 0x1F, nullptr, false},
        {"junction", 0x400, 0x1F, nullptr, false},
        {"virtual", 0x10000, 0x1F, nullptr, false}}},
      {{".none:cyan"}, {{"", 0, 0x03, nullptr, true}}},
      // The matcher choice persists across groups and across definition texts.
      {{".GREP ^a:red;b:blue", "c:green;.win d:A", "e .DEF f:DEF"},
       {{"^a", 0, 0x04, regex_match, false},
        {"b", 0, 0x01, regex_match, false},
        {"c", 0, 0x02, regex_match, false},
        {"d", 0, 0x0A, wildcard_match, false},
        {"e", 0, 0x07, wildcard_match, false},
        {"f", 0, 0x07, nullptr, false}}},
      {{" :red", ".grep :red"}, {}},
  };
  for (const ParseCase& c : cases) {
    release_color_table();
    for (const char* text : c.texts) parse_color_definitions(text);
    std::string where = ::testing::PrintToString(c.texts);
    const ColorTable* entry = color_table();
    for (const Expected& e : c.entries) {
      ASSERT_NE(entry, nullptr) << where << " ends before " << e.pattern;
      EXPECT_STREQ(entry->pattern, e.pattern) << where;
      EXPECT_EQ(entry->attribute_mask, e.mask) << where << " " << e.pattern;
      EXPECT_EQ(entry->color, e.color) << where << " " << e.pattern;
      EXPECT_EQ(entry->matcher, e.matcher) << where << " " << e.pattern;
      EXPECT_EQ(entry->no_extension, e.no_extension) << where << " " << e.pattern;
      entry = entry->next;
    }
    EXPECT_EQ(entry, nullptr) << where << " has more entries";
    EXPECT_EQ(color_table_empty(), c.entries.empty()) << where;
  }
}

TEST_F(ColorTableTest, BadDefinitionsEndTheRun) {
  struct Bad {
    const char* text;
    const char* message;
  };
  const Bad cases[] = {
      {"exe:red;", "Malformed color definition for extensions :\nexe:red;\n"},
      {"exe:red; ", "Malformed color definition for extensions  :\nexe:red; \n"},
      {"exe", "Malformed color definition for extensions exe:\nexe\n"},
      {"a:red;b c", "Malformed color definition for extensions b c:\na:red;b c\n"},
      {"", "Malformed color definition for extensions :\n\n"},
      {"exe:0A0", "Unknown color: 0A0 (in 0A0)\n"},
      // A sign or a blank before a digit is no hexadecimal colour ("-2" would wrap to FFFE).
      {"exe:-2", "Unknown color: -2 (in -2)\n"},
      {"exe:+A", "Unknown color: +A (in +A)\n"},
      {"exe:red;txt:bright purple on blue", "Unknown color: purple (in bright purple on blue)\n"},
  };
  for (const Bad& c : cases) {
    std::string pattern = "^";
    for (const char* p = c.message; *p; ++p) {
      if (std::string(".[]{}()\\*+?^$|").find(*p) != std::string::npos) pattern += '\\';
      pattern += *p;
    }
    EXPECT_EXIT(parse_color_definitions(c.text), ::testing::ExitedWithCode(3), pattern) << c.text;
  }
}

TEST_F(ColorTableTest, FirstMatchingEntryGivesTheColour) {
  struct Lookup {
    uint32_t attributes;
    const char* extension;
    uint16_t expected;
  };
  parse_color_definitions("txt:green;dir:yellow on blue;t?t doc:red;txt:blue;.none:cyan;dirs:5");
  const Lookup cases[] = {
      {0x20, "txt", 0x02},   // the first txt entry, not the later one
      {0x10, "txt", 0x02},   // a folder named *.txt: the extension entry comes first
      {0x10, "", 0x16},      // a folder without an extension: the DIR entry before .NONE
      {0x20, "tat", 0x04},   // wildcard pattern
      {0x20, "dir", 0x16},   // an attribute entry also matches its own name as an extension
      {0x20, "", 0x03},      // .NONE
      {0x400, "lnk", 0x05},  // DIRS covers reparse points
      {0x20, "exe", 0x07},   // nothing matches: the default colour
  };
  for (const Lookup& c : cases)
    EXPECT_EQ(lookup_color(c.attributes, c.extension), c.expected)
        << std::hex << c.attributes << " " << c.extension;
  uint16_t found = 0x1234;
  EXPECT_FALSE(find_color(0x20, "exe", &found));
  EXPECT_EQ(found, 0x1234);

  release_color_table();
  g_settings.default_color = 0x1E;
  EXPECT_EQ(lookup_color(0x10, "txt"), 0x1E) << "an empty table gives the default colour";
}

TEST_F(ColorTableTest, DefaultColourMatcherAppliesToEntriesWithoutTheirOwn) {
  parse_color_definitions("x:red;.none:cyan;.win y*:green");
  g_settings.default_color_matcher = regex_match;  // /R:*
  EXPECT_EQ(lookup_color(0, "exe"), 0x04) << "x found inside exe";
  EXPECT_EQ(lookup_color(0, "txt"), 0x04);
  EXPECT_EQ(lookup_color(0, "yes"), 0x02) << ".WIN keeps the wildcard matcher";
  EXPECT_EQ(lookup_color(0, ""), 0x03);
  EXPECT_EQ(lookup_color(0, "abc"), 0x07) << ".NONE matches only names without an extension";
  g_settings.default_color_matcher = wildcard_match;
  EXPECT_EQ(lookup_color(0, "exe"), 0x07);
  EXPECT_EQ(lookup_color(0, "x"), 0x04);
}

// Runs of one extension reuse the last lookup: repeated, interleaved and changed lookups give
// what a walk through the table gives.
TEST_F(ColorTableTest, RepeatedLookupsFollowAttributesMatcherAndTable) {
  struct Step {
    const char* define;  // when set: the table is replaced by these definitions first
    MatchFn matcher;     // the default colour matcher for this lookup
    uint32_t attributes;
    const char* extension;
    uint16_t expected;
  };
  const char* const LONG = "abcdefghijklmnopqrstuvwxyz0123456789";  // longer than the copy
  const Step steps[] = {
      {"hidden:red;d*c:green;x:blue", wildcard_match, 0x20, "doc", 0x02},
      {nullptr, wildcard_match, 0x20, "doc", 0x02},
      {nullptr, wildcard_match, 0x21, "doc", 0x02},  // a bit that no entry tests
      {nullptr, wildcard_match, 0x22, "doc", 0x04},  // HIDDEN comes first
      {nullptr, wildcard_match, 0x20, "doc", 0x02},
      {nullptr, wildcard_match, 0x20, "txt", 0x07},
      {nullptr, regex_match, 0x20, "txt", 0x01},  // "x" found inside "txt"
      {nullptr, regex_match, 0x20, "doc", 0x02},
      {nullptr, regex_match, 0x20, "exe", 0x01},
      {nullptr, wildcard_match, 0x20, "exe", 0x07},
      {nullptr, wildcard_match, 0x20, "", 0x07},
      {nullptr, wildcard_match, 0x20, LONG, 0x07},
      {nullptr, wildcard_match, 0x22, LONG, 0x04},
      {nullptr, wildcard_match, 0x20, "dc", 0x02},
      {"txt:cyan", wildcard_match, 0x20, "txt", 0x03},  // a new table is looked up anew
      {nullptr, wildcard_match, 0x22, "txt", 0x03},
      {"", nullptr, 0, nullptr, 0},  // an empty table
      {nullptr, wildcard_match, 0x20, "txt", 0x07},
  };
  for (const Step& step : steps) {
    if (step.define) {
      release_color_table();
      if (step.define[0]) parse_color_definitions(step.define);
    }
    if (!step.extension) continue;
    g_settings.default_color_matcher = step.matcher;
    EXPECT_EQ(lookup_color(step.attributes, step.extension), step.expected)
        << std::hex << step.attributes << " " << step.extension;
  }
}

TEST_F(ColorTableTest, ExtensionIsLowerCaseAfterTheLastDot) {
  const std::pair<const char*, const char*> cases[] = {
      {"a.TXT", "txt"}, {"archive.tar.GZ", "gz"}, {"noext", ""}, {".profile", "profile"},
      {"..", ""},       {"trailing.", ""},
  };
  for (const auto& [name, expected] : cases) {
    char out[16];
    color_extension(name, out, sizeof out);
    EXPECT_STREQ(out, expected) << name;
  }
  char small[3];
  color_extension("a.abcdef", small, sizeof small);
  EXPECT_STREQ(small, "ab");
}

TEST_F(ColorTableTest, RegularPatternsAreCheckedAtStartUp) {
  parse_color_definitions(".grep ^t.*x:red;.win [b:red");
  validate_color_patterns();  // the wildcard "[b" is no regular pattern to check
  parse_color_definitions(".def [c:red");
  validate_color_patterns();  // no matcher of its own, and the default is the wildcard
  g_settings.default_color_matcher = regex_match;
  EXPECT_EXIT(validate_color_patterns(), ::testing::ExitedWithCode(3),
              "\n/R: or ColorDir= invalid regular pattern: '\\[c'\n$");
}

}  // namespace

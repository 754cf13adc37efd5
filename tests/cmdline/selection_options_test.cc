// The selection, search and recursion options as pass 1 applies them, and the start-up steps
// that complete them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdline/dispatcher.h"
#include "cmdline/selection_implications.h"
#include "cmdline/settings.h"
#include "control/memory.h"
#include "match/assign_matchers.h"
#include "match/regex.h"
#include "match/wildcard.h"

namespace {

// Each node and its pattern are separate allocations, and the link is read before the node that
// holds it is freed. The queue ends up empty, so a second call finds nothing to free.
void release(PatternQueue* queue) {
  for (PatternList* node = queue->head; node;) {
    PatternList* next = node->next;
    counted_free(node->pattern);
    counted_free(node);
    node = next;
  }
  *queue = PatternQueue();
}

// The caller's head pointer moves on before each node is freed and ends as null.
void release(RangeFilter** list) {
  while (RangeFilter* node = *list) {
    *list = node->next;
    counted_free(node);
  }
}

// A set flag is shown as a leading backslash, so the pattern *\a* with its flag reads \*\a*. This
// lets one string comparison cover both the text and the flag.
std::vector<std::string> patterns(const PatternQueue& queue) {
  std::vector<std::string> texts;
  for (PatternList* node = queue.head; node; node = node->next)
    texts.push_back((node->flag ? "\\" : "") + std::string(node->pattern));
  return texts;
}

// Option handling writes to the global g_settings, so the fixture clears it on both sides of every
// test. Tests that loop over cases also call reset() themselves to keep one case from leaking into
// the next.
class SelectionOptions : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  // The lists have to be released before g_settings is overwritten, because the assignment drops
  // the only pointers to them. The sort order is not released here; a test that ends up with an
  // allocated one frees it before resetting.
  static void reset() {
    release(&g_settings.exclusion_list);
    release(&g_settings.search_list);
    release(&g_settings.base_folder_list);
    release(&g_settings.line_list);
    release(&g_settings.date_ranges);
    release(&g_settings.size_ranges);
    release(&g_settings.folder_count_ranges);
    g_settings = Settings();
    g_settings.default_name_matcher = wildcard_match;
    g_settings.default_color_matcher = wildcard_match;
    g_settings.sort_order = const_cast<char*>(DEFAULT_SORT_ORDER);
  }
  // Passes 0 and 1 over the words, as the driver runs them; true when a path was given.
  static bool dispatch(std::vector<std::string> words) {
    // The words are taken by value because dispatch_argument receives a writable pointer to each
    // of them.
    bool given = false;
    for (int pass = 0; pass <= 1; ++pass) {
      // Cleared for each pass, so the result returned is that of pass 1 alone.
      given = false;
      for (std::string& w : words) dispatch_argument(w.data(), pass, &given);
    }
    return given;
  }
};

struct AttributeCase {
  const char* option;
  uint32_t required;
  uint32_t excluded;
  uint32_t any;
};

// A single sign covers just the next letter: -DR excludes D (0x10) but requires R (0x1). A doubled
// sign lasts until another sign: --HS+R excludes H and S (0x2 | 0x4 = 0x6) and puts R into the any
// mask. Letters without a sign are required.
TEST_F(SelectionOptions, AttributeMasks) {
  const AttributeCase cases[] = {
      {"/A", 0, 0, 0},
      {"/A:", 0, 0, 0},
      {"/A:-H", 0, 0x2, 0},
      {"/A:H", 0x2, 0, 0},
      {"/a:rh", 0x3, 0, 0},
      {"/A:+R+H", 0, 0, 0x3},
      {"/A:++RH", 0, 0, 0x3},
      {"/A:--HS+R", 0, 0x6, 0x1},
      {"/A:--HSR", 0, 0x7, 0},
      {"/A:-DR", 0x1, 0x10, 0},
      {"/A:JLCOIEUVNTP", 0x17FC0, 0, 0},
  };
  for (const AttributeCase& c : cases) {
    reset();
    g_settings.required_attributes = 0x80;  // /A: starts from empty masks, /A keeps these
    g_settings.any_attributes = 0x80;
    dispatch({c.option});
    bool plain = std::string(c.option) == "/A";
    EXPECT_EQ(g_settings.required_attributes, plain ? 0x80 : c.required) << c.option;
    EXPECT_EQ(g_settings.excluded_attributes, c.excluded) << c.option;
    EXPECT_EQ(g_settings.any_attributes, plain ? 0x80 : c.any) << c.option;
  }
}

// The group opened by /[! runs over several words until one ends in a bracket, so "b c" and \d
// join the list while x does not. Quotes around a word are removed, and /NP: yields a pattern that
// patterns() shows with a leading backslash.
TEST_F(SelectionOptions, ExclusionWords) {
  dispatch({"/N:*.obj", "/Nfoo", "/NP:*\\bin\\*", "/N\\sub\\*", "/[!a", "\"b c\"", "\\d]", "x"});
  EXPECT_EQ(
      patterns(g_settings.exclusion_list),
      (std::vector<std::string>{"*.obj", "foo", "\\*\\bin\\*", "\\sub\\*", "a", "b c", "\\d"}));
}

// While a group is open, b] is consumed as a pattern and no path is reported. When the bracket
// closes in the same word, the next word counts as a path again.
TEST_F(SelectionOptions, PatternListWordsAreNotPaths) {
  EXPECT_FALSE(dispatch({"/[!a", "b]"}));
  reset();
  EXPECT_TRUE(dispatch({"/[!a]", "path"}));
  EXPECT_EQ(patterns(g_settings.exclusion_list), (std::vector<std::string>{"a"}));
}

TEST_F(SelectionOptions, TheNWordsOfOtherGroupsAreLeftAlone) {
  dispatch({"/NJ", "/ND", "/NJ:x"});
  EXPECT_FALSE(g_settings.follow_junctions);  // "NJ:x" is no N word but a pattern
  EXPECT_FALSE(g_settings.follow_hidden_folders);
  EXPECT_EQ(patterns(g_settings.exclusion_list), (std::vector<std::string>{"J:x"}));
}

// The empty piece between two semicolons adds no pattern, and each /PathExt extension gets a * in
// front. For line patterns the leading ! is removed and recorded as DISABLE in the flag.
TEST_F(SelectionOptions, SearchLinePatternsAndPathExtensions) {
  dispatch({"/P:*.c;;*.h", "/Px", "/=:keep", "/=:!drop", "/PathExt:.COM;.EXE"});
  EXPECT_EQ(patterns(g_settings.search_list),
            (std::vector<std::string>{"*.c", "*.h", "x", "*.COM", "*.EXE"}));
  ASSERT_NE(g_settings.line_list.head, nullptr);
  EXPECT_EQ(g_settings.line_list.head->flag, ENABLE);
  EXPECT_STREQ(g_settings.line_list.head->next->pattern, "drop");
  EXPECT_EQ(g_settings.line_list.head->next->flag, DISABLE);
  EXPECT_FALSE(g_settings.pattern_search_mode);
}

TEST_F(SelectionOptions, ProgramPathModes) {
  dispatch({"/PathR"});
  EXPECT_TRUE(g_settings.pattern_search_mode);
  EXPECT_TRUE(g_settings.search_app_paths);
  EXPECT_EQ(g_settings.base_folder_list.head, nullptr);
  dispatch({"/pathe", "notepad.exe"});
  EXPECT_FALSE(g_settings.search_app_paths);
  ASSERT_NE(g_settings.base_folder_list.head, nullptr);
  EXPECT_STREQ(g_settings.base_folder_list.head->pattern, ".\\");
  EXPECT_EQ(patterns(g_settings.search_list), (std::vector<std::string>{"notepad.exe"}));
}

// A folder that is refused is reported and left out, but the remaining pieces are still handled,
// so C:\tmp and Q: follow D:\nope into the list. The empty piece is neither added nor reported.
// The test relies on C:\tmp existing.
TEST_F(SelectionOptions, BaseFoldersReportWhatIsNoFolder) {
  testing::internal::CaptureStderr();
  dispatch({"/B:C:\\;D:\\nope;;C:\\tmp;Q:;C:\\surely-missing-folder"});
  std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_EQ(patterns(g_settings.base_folder_list),
            (std::vector<std::string>{"C:\\", "C:\\tmp", "Q:"}));
  EXPECT_EQ(messages,
            "/B:\"D:\\nope\" does not specify a folder\n"
            "/B:\"C:\\surely-missing-folder\" does not specify a folder\n");
  g_settings.report_bad_base = false;  // /NB
  testing::internal::CaptureStderr();
  dispatch({"/B:C:\\surely-missing-folder"});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The switches build on each other without a reset: /R changes the name matcher and leaves colors
// on wildcards, then /R:* raises the mode to 2 and changes the color matcher too.
TEST_F(SelectionOptions, MatchingSwitches) {
  dispatch({"/R"});
  EXPECT_EQ(g_settings.regex_mode, 1);
  EXPECT_EQ(g_settings.default_name_matcher, regex_match);
  EXPECT_EQ(g_settings.default_color_matcher, wildcard_match);
  dispatch({"/R:*"});
  EXPECT_EQ(g_settings.regex_mode, 2);
  EXPECT_EQ(g_settings.default_color_matcher, regex_match);
  dispatch({"/~anything", "/*", "/\\"});
  EXPECT_FALSE(g_settings.match_short_names);
  EXPECT_FALSE(g_settings.list_all_by_default);
  EXPECT_FALSE(g_settings.enter_named_folders);
}

struct RecursionCase {
  std::vector<std::string> words;
  int depth;
  int start;
  bool junctions;
};

// A second /S takes the depth from -1 back to 0, and a second /-L likewise turns junctions on
// again. A number with a plus sets the start level and keeps a depth given earlier, so /S:3 with
// /S:+1 gives 3 and 1; without an earlier depth it becomes -1. A number too large for an int stops
// at 2147483647.
TEST_F(SelectionOptions, Recursion) {
  const RecursionCase cases[] = {
      {{"/S"}, -1, 0, true},        {{"/S", "/s"}, 0, 0, true},
      {{"/S", "/S:2"}, 2, 0, true}, {{"/S5"}, 5, 0, true},
      {{"/S:+1"}, -1, 1, true},     {{"/S:3", "/S:+1"}, 3, 1, true},
      {{"/-J"}, 0, 0, false},       {{"/-L", "/-l"}, 0, 0, true},
      {{"/-J:4"}, 4, 0, false},     {{"/-j:+2"}, -1, 2, false},
      {{"/NJ"}, 0, 0, false},       {{"/S:99999999999"}, 2147483647, 0, true},
  };
  for (const RecursionCase& c : cases) {
    reset();
    dispatch(c.words);
    EXPECT_EQ(g_settings.recursion_depth, c.depth) << c.words[0];
    EXPECT_EQ(g_settings.recursion_start, c.start) << c.words[0];
    EXPECT_EQ(g_settings.follow_junctions, c.junctions) << c.words[0];
  }
}

// The letter after the bracket chooses the list in either case: S and s push onto size_ranges, the
// backslash onto folder_count_ranges. The later ?5 is therefore the head, with 10K,1M behind it.
TEST_F(SelectionOptions, RangesArePushedNewestFirst) {
  dispatch({"/[S10K,1M]", "/[s?5]", "/[\\0,2]"});
  ASSERT_NE(g_settings.size_ranges, nullptr);
  EXPECT_TRUE(g_settings.size_ranges->one_of);
  ASSERT_NE(g_settings.size_ranges->next, nullptr);
  EXPECT_EQ(g_settings.size_ranges->next->low, 10240);
  EXPECT_EQ(g_settings.size_ranges->next->high, 1048576);
  ASSERT_NE(g_settings.folder_count_ranges, nullptr);
  EXPECT_EQ(g_settings.folder_count_ranges->high, 2);
}

struct Refusal {
  std::vector<std::string> words;
  const char* message;
};

// EXPECT_EXIT runs each dispatch in a child process, so nothing a refused option changed reaches
// the next case and no reset is needed. The messages are regular expressions, which is why
// brackets, plus signs and backslashes are escaped. In the last case the group is still open when
// /S arrives.
TEST_F(SelectionOptions, RefusalsEndWithTheirMessage) {
  const Refusal cases[] = {
      {{"/A:W"}, "Illegal attribute W\n"},
      {{"/A:+x"}, "Illegal attribute x\n"},
      {{"/[X1]"}, "Illegal argument: /\\[X1]\n"},
      {{"/["}, "Illegal argument: /\\[\n"},
      {{"/[S-5]"}, "Illegal size range: /\\[S-5]\n"},
      {{"/[S10,20"}, "Illegal size range: /\\[S10,20\n"},
      {{"/[\\x]"}, "Illegal folder size range: /\\[\\\\x]\n"},
      {{"/[D-1"}, "Illegal date range: /\\[D-1\n"},
      {{"/S:+x"}, "Illegal argument: /S:\\+x\n"},
      {{"/S:+"}, "Illegal argument: /S:\\+\n"},
      {{"/-J:x"}, "Illegal argument: /-J:x\n"},
      {{"/-L:2"}, "Illegal argument: /-L:2\n"},
      {{"/-X"}, "Illegal argument: /-X\n"},
      {{"/=:"}, "Illegal argument: /=:\n"},
      {{"/[!a", "/S"}, "Missing end of exclusion range: /S\n"},
  };
  for (const Refusal& c : cases)
    EXPECT_EXIT(dispatch(c.words), ::testing::ExitedWithCode(3), c.message) << c.words[0];
}

// Two colons in front of a pattern select regex_match for that pattern alone and are removed from
// it, so /N:::~$ stores ~$ while *.obj beside it keeps the wildcard matcher.
TEST_F(SelectionOptions, MatchersAreAssignedAndRegularPatternsChecked) {
  dispatch({"/N:::~$", "/N:*.obj", "/=:::^a", "/P:x*"});
  assign_matchers();
  PatternList* regular = g_settings.exclusion_list.head;
  EXPECT_STREQ(regular->pattern, "~$");
  EXPECT_EQ(regular->matcher, regex_match);
  EXPECT_EQ(regular->next->matcher, wildcard_match);
  EXPECT_STREQ(g_settings.line_list.head->pattern, "^a");
  EXPECT_EQ(g_settings.line_list.head->matcher, regex_match);
  validate_regex_patterns();  // no regular-expression mode: nothing is checked

  reset();
  dispatch({"/R", "/N:^abc", "/P:a+"});
  assign_matchers();
  EXPECT_EQ(g_settings.search_list.head->matcher, regex_match);
  validate_regex_patterns();
  dispatch({"/N:a*+"});
  // The new pattern was queued after the first assignment, so matchers are assigned again before
  // the check.
  assign_matchers();
  EXPECT_EXIT(validate_regex_patterns(), ::testing::ExitedWithCode(3),
              "/N: or /\\[!] invalid regular pattern: 'a\\*\\+'\n");
  reset();
  dispatch({"/R:*", "/P:[ab"});
  assign_matchers();
  EXPECT_EXIT(validate_regex_patterns(), ::testing::ExitedWithCode(3),
              "/P: invalid regular pattern: '\\[ab'\n");
}

// With folder counts shown and /PathR given, the depth becomes -1 and the order becomes U. In the
// second half the depth from /S:2 survives, and folder sizes leave the default order in place.
TEST_F(SelectionOptions, ImplicationsAfterPassOne) {
  g_settings.show_folder_counts = true;
  dispatch({"/PathR"});
  apply_selection_implications();
  EXPECT_EQ(g_settings.recursion_depth, -1);
  EXPECT_STREQ(g_settings.sort_order, "U");
  // The new order is an allocated copy, and reset() would overwrite the pointer without freeing
  // it.
  counted_free(g_settings.sort_order);
  reset();
  g_settings.show_folder_sizes = true;
  dispatch({"/S:2"});
  apply_selection_implications();
  EXPECT_EQ(g_settings.recursion_depth, 2);
  EXPECT_EQ(g_settings.sort_order, DEFAULT_SORT_ORDER);
}

}  // namespace

// A lone backslash in the list adds no pattern, so three pieces give two entries. The word after
// /PathE is treated in the same way as those of /P:.
TEST_F(SelectionOptions, ALeadingBackslashMakesTheSearchPathMatter) {
  dispatch({"/P:\\*\\a*;b;\\", "/PathE", "\\*\\bin\\*"});
  EXPECT_EQ(patterns(g_settings.search_list),
            (std::vector<std::string>{"\\*\\a*", "b", "\\*\\bin\\*"}));
  EXPECT_STREQ(g_settings.search_list.head->pattern, "*\\a*");  // the backslash is the flag
}

/*
 * Checks which directory entries pass the selection, and what the trace says about those that do
 * not. The tests make entries in memory, hang ranges and patterns on the global settings, and call
 * the selection with a fixed walk context. Ranges and patterns are linked lists from the counted
 * allocator, which the fixture frees after each test. Some tests go through that teardown and
 * setup by hand to begin again with empty lists. The trace test turns tracing on around a call and
 * compares the captured output.
 */
#include "discovery/selection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cmdline/exclusion_patterns.h"
#include "cmdline/settings.h"
#include "control/memory.h"
#include "match/regex.h"
#include "match/wildcard.h"

namespace {

// The three times differ (creation 500, write 1000, access 2000), so a date range shows which one
// was read. The structure is zeroed and the copy stops one short of the buffer, so the name always
// ends in a zero.
FindData entry(const char* name, uint32_t attributes = FILE_ATTRIBUTE_ARCHIVE,
               uint64_t write_time = 1000) {
  FindData data = {};
  data.attributes = attributes;
  data.write_time = write_time;
  data.creation_time = 500;
  data.access_time = 2000;
  std::strncpy(data.name, name, sizeof data.name - 1);
  return data;
}

// Allocated with the counted allocator because the teardown gives it to counted_free. Zeroing
// leaves the next pointer null until push links the node.
RangeFilter* range(int64_t low, int64_t high, bool one_of = false, char field = 'W') {
  RangeFilter* node = static_cast<RangeFilter*>(counted_alloc_zeroed(sizeof(RangeFilter)));
  node->low = low;
  node->high = high;
  node->one_of = one_of;
  node->time_field = field;
  return node;
}

// Adds at the front, so the range pushed last is the head of the list.
void push(RangeFilter** list, RangeFilter* node) {
  node->next = *list;
  *list = node;
}

class Selection : public ::testing::Test {
 protected:
  void SetUp() override {
    g_settings = Settings();
    g_settings.default_name_matcher = wildcard_match;
  }
  // Also called in the middle of tests, so it must leave a state that setup can build on. The next
  // pointer is read before its node is freed.
  void TearDown() override {
    for (PatternQueue* queue : {&g_settings.exclusion_list, &g_settings.search_list}) {
      for (PatternList* node = queue->head; node;) {
        PatternList* next = node->next;
        counted_free(node->pattern);
        counted_free(node);
        node = next;
      }
    }
    for (RangeFilter** list :
         {&g_settings.size_ranges, &g_settings.folder_count_ranges, &g_settings.date_ranges}) {
      while (RangeFilter* node = *list) {
        *list = node->next;
        counted_free(node);
      }
    }
    // Clears the list heads, which still point at freed pattern nodes; a second teardown would
    // otherwise free them again.
    g_settings = Settings();
  }
  // The matcher is set after the append, so a test can mix wildcard and regular patterns in one
  // list.
  PatternList* add(PatternQueue* queue, const char* pattern, unsigned flag = 0,
                   MatchFn matcher = wildcard_match) {
    PatternList* node = append_pattern(queue, pattern, flag);
    node->matcher = matcher;
    return node;
  }
  bool selects(const FindData& data, uint64_t size = 0, uint32_t folder_count = 0) const {
    return select_entry(&data, size, folder_count, &context);
  }
  // With this drive and folder, an entry "a.h" has the full path C:\dir\a.h, which the path
  // patterns and the trace texts below rely on.
  WalkContext context = {"C:", "\\dir\\", wildcard_match, nullptr, nullptr, nullptr};
};

// Fresh settings exclude hidden and system entries, hence the two refusals before the mask is
// cleared. The last mask asks for at least one of its bits: read-only alone is enough, while an
// entry with only the archive bit fails.
TEST_F(Selection, AttributeMasks) {
  EXPECT_TRUE(selects(entry("a.txt")));
  EXPECT_FALSE(selects(entry(".hidden", FILE_ATTRIBUTE_HIDDEN)));
  EXPECT_FALSE(selects(entry("dev", FILE_ATTRIBUTE_SYSTEM)));
  g_settings.excluded_attributes = 0;  // /A
  EXPECT_TRUE(selects(entry(".hidden", FILE_ATTRIBUTE_HIDDEN)));
  g_settings.required_attributes = FILE_ATTRIBUTE_HIDDEN;  // /A:H
  EXPECT_FALSE(selects(entry("a.txt")));
  EXPECT_TRUE(selects(entry("both", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)));
  g_settings.required_attributes = 0;
  g_settings.excluded_attributes = FILE_ATTRIBUTE_DIRECTORY;  // /A:-D
  EXPECT_FALSE(selects(entry("sub", FILE_ATTRIBUTE_DIRECTORY)));
  g_settings.excluded_attributes = 0;
  g_settings.any_attributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;  // /A:+RH
  EXPECT_TRUE(selects(entry("ro", FILE_ATTRIBUTE_READONLY)));
  EXPECT_TRUE(selects(entry("h", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY)));
  EXPECT_FALSE(selects(entry("plain")));
}

TEST_F(Selection, DotEntriesOnlyUnderHiding) {
  FindData dots = entry("..", FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(selects(dots));
  g_settings.hide_dot_entries = 1;
  EXPECT_FALSE(selects(dots));
  // Three dots make an ordinary name, so hiding the dot entries must not catch it.
  EXPECT_TRUE(selects(entry("...", FILE_ATTRIBUTE_DIRECTORY)));
}

TEST_F(Selection, SizeRangesAndGroups) {
  // Both bounds belong to the range: 1000 and 2000 pass, 2001 does not.
  push(&g_settings.size_ranges, range(1000, 2000));
  EXPECT_TRUE(selects(entry("a"), 1000));
  EXPECT_TRUE(selects(entry("a"), 2000));
  EXPECT_FALSE(selects(entry("a"), 2001));
  TearDown();
  SetUp();
  // Ranges marked one_of form a group in which one match is enough: 150 lies in the second, 5 in
  // the first and 50 in neither.
  push(&g_settings.size_ranges, range(0, 10, true));
  push(&g_settings.size_ranges, range(100, 200, true));
  EXPECT_TRUE(selects(entry("a"), 150));
  EXPECT_TRUE(selects(entry("a"), 5));
  EXPECT_FALSE(selects(entry("a"), 50));
  push(&g_settings.size_ranges, range(0, 120));  // every plain range must hold as well
  // 150 satisfies the group through 100 to 200 but exceeds the plain limit of 120; 110 satisfies
  // both.
  EXPECT_FALSE(selects(entry("a"), 150));
  EXPECT_TRUE(selects(entry("a"), 110));
}

TEST_F(Selection, FolderCountsTestOnlyFolders) {
  // The file below passes with a count of 3, the same count that rules out the folder.
  push(&g_settings.folder_count_ranges, range(0, 2));
  EXPECT_FALSE(selects(entry("sub", FILE_ATTRIBUTE_DIRECTORY), 0, 3));
  EXPECT_TRUE(selects(entry("sub", FILE_ATTRIBUTE_DIRECTORY), 0, 2));
  EXPECT_TRUE(selects(entry("file"), 0, 3));
}

TEST_F(Selection, DatesPickTheirTimeField) {
  push(&g_settings.date_ranges, range(400, 600, false, 'C'));
  EXPECT_TRUE(selects(entry("a", FILE_ATTRIBUTE_ARCHIVE, 99999)));  // creation 500
  push(&g_settings.date_ranges, range(1500, 2500, true, 'A'));
  push(&g_settings.date_ranges, range(0, 10, true, 'W'));
  EXPECT_TRUE(selects(entry("a")));  // access 2000 is inside one of the group
  // The list runs W, A, C from its head, so next is the access range. Lowering its end to 1999
  // shuts out 2000, and the write time 1000 is not within 0 to 10, so the group has no match left.
  g_settings.date_ranges->next->high = 1999;
  EXPECT_FALSE(selects(entry("a")));
  // Dates compare without sign: a bound past 2^63 still lies above every time.
  TearDown();
  SetUp();
  // INT64_MIN has the bits of 2^63 when read without sign, far above the write time 1000. A signed
  // comparison would put it below zero and refuse the entry.
  push(&g_settings.date_ranges, range(0, INT64_MIN));
  EXPECT_TRUE(selects(entry("a")));
}

TEST_F(Selection, SearchAndExclusionLists) {
  PatternList* wanted = add(&g_settings.search_list, "*.c");
  EXPECT_TRUE(selects(entry("a.c")));
  EXPECT_FALSE(selects(entry("a.h")));
  // Only the match on "a.c" counts; the failed try on "a.h" adds no hit.
  EXPECT_EQ(wanted->hits, 1u);
  PatternList* excluded = add(&g_settings.exclusion_list, "b*");
  EXPECT_FALSE(selects(entry("b.c")));
  EXPECT_EQ(excluded->hits, 1u);
  // Flag 1 matches the pattern against C:\dir\x.c instead of the bare name, which could not match
  // a pattern starting with a drive.
  add(&g_settings.exclusion_list, "C:\\dir\\x*", 1);  // the path matters
  EXPECT_FALSE(selects(entry("x.c")));
  add(&g_settings.exclusion_list, "~$", 0, regex_match);
  EXPECT_FALSE(selects(entry("a.c~")));
  EXPECT_TRUE(selects(entry("c.c")));
}

TEST_F(Selection, RegularPatternOfTheWalk) {
  // This pattern belongs to the walk context and not to the settings lists, and goes with the
  // context's own matcher.
  context.regular_pattern = "^a.*z$";
  context.name_matcher = regex_match;
  EXPECT_TRUE(selects(entry("abcz")));
  EXPECT_FALSE(selects(entry("abc")));
}

std::string traced(const Selection&, bool (*run)()) {
  g_settings.trace = true;
  testing::internal::CaptureStdout();
  run();
  g_settings.trace = false;
  std::string text = testing::internal::GetCapturedStdout();
  // Each line starts with a five-column trace-point number and ">".
  std::string cut;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    // Skips six characters and keeps the newline: for "00012>ab" with its newline at 8, the length
    // is 8 - 0 - 5 = 3, the two letters and the newline. Each line needs that newline, as the next
    // one starts right behind it.
    cut += text.substr(at + 6, end - at - 5);
    at = end + 1;
  }
  return cut;
}

TEST_F(Selection, TracesNameTheReason) {
  static WalkContext* shared;
  // The calls are passed as plain function pointers and cannot capture the fixture, so they reach
  // its context through this static pointer. It is set anew on each run because the fixture object
  // changes.
  shared = &context;
  static auto select = [](const FindData& data, uint64_t size) {
    return select_entry(&data, size, 0, shared);
  };
  g_settings.required_attributes = FILE_ATTRIBUTE_READONLY;
  EXPECT_EQ(traced(*this, [] { return select(entry("a"), 0); }),
            "Not OK. Missing required attributes. Have:00000020 Need:00000001\n");
  // Each cause is lifted before the next is set up, so a call has just one reason to report.
  g_settings.required_attributes = 0;
  EXPECT_EQ(traced(*this, [] { return select(entry("h", FILE_ATTRIBUTE_HIDDEN), 0); }),
            "Not OK. Have prohibited attributes. Have:00000002 Can't:00000006\n");
  push(&g_settings.size_ranges, range(10, 20));
  EXPECT_EQ(traced(*this, [] { return select(entry("a"), 5); }),
            "Not OK. Bad size. Lo:10 Have:5 Hi:20\n");
  // As part of a group, the failed range is reported without its bounds.
  g_settings.size_ranges->one_of = true;
  EXPECT_EQ(traced(*this, [] { return select(entry("a"), 5); }), "Not OK. Bad size.\n");
  g_settings.size_ranges->one_of = false;
  // Widens the range to 0 to 20, so size 5 passes and the date becomes the reason: 1000 is 3E8 in
  // hexadecimal, above the limit of 10, or A.
  g_settings.size_ranges->low = 0;
  push(&g_settings.date_ranges, range(0, 10));
  EXPECT_EQ(traced(*this, [] { return select(entry("a"), 5); }),
            "Not OK. Bad W date. Lo:0000000000000000 Have:00000000000003E8 "
            "Hi:000000000000000A\n");
  g_settings.date_ranges->high = 5000;
  add(&g_settings.search_list, "*.c");
  EXPECT_EQ(traced(*this, [] { return select(entry("a.h"), 5); }),
            "Not OK. Not in /P:. C:\\dir\\a.h\n");
  // The name passes "*.c" first and is then caught by "a*", so the trace holds both matches, in
  // that order, before the verdict.
  add(&g_settings.exclusion_list, "a*");
  EXPECT_EQ(traced(*this, [] { return select(entry("a.c"), 5); }),
            "/P: pattern Match: (a.c) (*.c)\n"
            "Inhibited pattern Match: (a.c) (a*)\n"
            "Not OK. In /N:. C:\\dir\\a.c\n");
}

}  // namespace

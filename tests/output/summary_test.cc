/*
 * Compares the summary printed after a listing, down to its column widths, with fixed text, and
 * checks how a dropped row is taken out of the totals behind it. The summary reads global
 * settings, totals and search roots, and asks a disk space function passed in as a parameter, so a
 * fake gives the same figures on every machine. Each test sets these globals, captures standard
 * output while the summary prints, and puts the globals back. The totals test needs no output: it
 * fills a row by hand and looks at the counters afterwards.
 */
#include "output/summary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cmdline/settings.h"
#include "control/memory.h"
#include "discovery/walk.h"
#include "output/listing_rows.h"
#include "output/listing_totals.h"
#include "platform/files.h"
#include "platform/locale.h"
#include "platform/volume.h"
#include "search_roots_fixture.h"

namespace {

// Disk space by folder: C:\a\ has reserved blocks (less free for the user), D:\ has none, any
// other folder cannot be asked.
bool fake_disk_space(const char* path, DiskSpace* out) {
  // The order is free for the user, total, free in all. 2,000,000 free against 1,500,000 for the
  // user gives the extra line "free for this user".
  if (std::strcmp(path, "C:\\a\\") == 0) {
    *out = {1500000, 10000000, 2000000};
    return true;
  }
  // Both free figures are 700, so a single free line is expected.
  if (std::strcmp(path, "D:\\") == 0) {
    *out = {700, 9000, 700};
    return true;
  }
  // Failure makes the summary leave the root out, heading included.
  return false;
}

// Starts each test with 3 files, 3 directories and 5,000 bytes, in the mode that shows every part;
// a test changes only what it is about.
class SummaryTest : public testing::Test {
 protected:
  // The C locale groups by threes with ",".
  static void SetUpTestSuite() {
    setenv("LC_ALL", "C", 1);
    load_user_locale();
  }
  void SetUp() override {
    saved_ = g_settings;
    saved_totals_ = g_listing_totals;
    g_settings.summary_mode = 4;
    set_output_suppressed(false);
    set_direct_mode(true);  // the summary prints after the flush, directly
    // Files, directories, bytes, compressed files, compressed bytes.
    g_listing_totals = {3, 3, 5000, 0, 0};
  }
  void TearDown() override {
    release_search_roots();
    set_direct_mode(false);
    g_listing_totals = saved_totals_;
    g_settings = saved_;
  }
  void add_roots(const std::vector<std::pair<const char*, const char*>>& roots) {
    add_search_roots(roots);
  }

  // Returns what the summary prints for the current globals. The flush moves buffered text into
  // the capture before it is read; listed tells the summary whether the listing showed anything.
  std::string summary(bool listed = true) {
    testing::internal::CaptureStdout();
    print_summary_with(listed, fake_disk_space);
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
  Settings saved_;
  ListingTotals saved_totals_;
};

const char COUNTS[] = "          5,000 bytes in 3 files and 3 directories.\n";
const char C_FREE[] =
    "      2,000,000 bytes free.\n"
    "      1,500,000 bytes free for this user.\n";
const char D_FREE[] = "            700 bytes free.\n";

// Mode 4 gives the counts and the disk lines of each root, with headings once there are two roots.
// Mode 3 gives disk lines only for a single root, mode 2 the counts alone and mode 1 nothing.
TEST_F(SummaryTest, EachModeShowsItsParts) {
  struct Case {
    const char* name;
    int mode;
    std::vector<std::pair<const char*, const char*>> roots;
    std::string expected;
  } cases[] = {
      {"all, one root", 4, {{"C:", "\\a\\"}}, std::string(COUNTS) + C_FREE},
      {"all, two roots",
       4,
       {{"C:", "\\a\\"}, {"D:", "\\"}},
       std::string(COUNTS) + "\nSummary for C:\\a\\\n" + C_FREE + "\nSummary for D:\\\n" + D_FREE},
      {"all, a root that cannot be asked is left out",
       4,
       {{"X:", "\\"}, {"D:", "\\"}},
       std::string(COUNTS) + "\nSummary for D:\\\n" + D_FREE},
      {"one path, one root", 3, {{"D:", "\\"}}, std::string(COUNTS) + D_FREE},
      {"one path, two roots: counts only", 3, {{"C:", "\\a\\"}, {"D:", "\\"}}, COUNTS},
      {"listed files only", 2, {{"C:", "\\a\\"}}, COUNTS},
      {"none", 1, {{"C:", "\\a\\"}}, ""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_settings.summary_mode = c.mode;
    add_roots(c.roots);
    EXPECT_EQ(summary(), c.expected);
    // The number of roots decides whether headings appear, so one case's roots must not reach the
    // next.
    release_search_roots();
  }
}

// Used space is the total less all free space, not less the user's share: 10,000,000 - 2,000,000 =
// 8,000,000. Turning off the free lines leaves the total and used lines in place.
TEST_F(SummaryTest, SwitchesShapeTheLines) {
  struct Case {
    const char* name;
    void (*set)();
    std::string expected;
  } cases[] = {
      {"totals", [] { g_settings.summary_totals = true; },
       std::string(COUNTS) +
           "     10,000,000 bytes total disk space.\n"
           "      8,000,000 bytes used.\n" +
           C_FREE},
      {"no bytes free", [] { g_settings.show_bytes_free = false; }, COUNTS},
      {"totals without free",
       [] {
         g_settings.summary_totals = true;
         g_settings.show_bytes_free = false;
       },
       std::string(COUNTS) + "     10,000,000 bytes total disk space.\n"
                             "      8,000,000 bytes used.\n"},
      {"no separators", [] { g_settings.thousands_separator = false; },
       "           5000 bytes in 3 files and 3 directories.\n"
       "        2000000 bytes free.\n"
       "        1500000 bytes free for this user.\n"},
      {"bare output", [] { g_settings.bare = true; }, ""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken before the switch is set, so that each case changes the fixture's settings and not
    // those of the case before.
    Settings before = g_settings;
    c.set();
    add_roots({{"C:", "\\a\\"}});
    EXPECT_EQ(summary(), c.expected);
    release_search_roots();
    g_settings = before;
  }
}

TEST_F(SummaryTest, CompressionAddsItsTwoLines) {
  // Mode 2 keeps disk lines out, which leaves the count line and the two compression lines.
  g_settings.summary_mode = 2;
  g_settings.compression_display = 1;
  // Saved bytes are the full size less the compressed size: 3,000,000 - 1,000,000 = 2,000,000.
  g_listing_totals = {1234, 3, 3000000, 17, 1000000};
  EXPECT_EQ(summary(),
            "      3,000,000 bytes in 1,234 files and 3 directories.\n"
            "      1,000,000 bytes after compressing 17 files.\n"
            "      2,000,000 bytes saved by compressing.\n");
  // Files that take more room than their size save a negative amount, not a wrapped count.
  g_listing_totals = {2, 0, 100, 2, 8192};
  // 100 - 8,192 = -8,092; the totals are unsigned, so the difference has to be printed as a signed
  // number.
  EXPECT_EQ(summary(),
            "            100 bytes in 2 files and 0 directories.\n"
            "          8,192 bytes after compressing 2 files.\n"
            "         -8,092 bytes saved by compressing.\n");
}

// Root and totals are both set, so only the listed flag can be what silences the summary.
TEST_F(SummaryTest, NothingListedNothingSummed) {
  add_roots({{"C:", "\\a\\"}});
  EXPECT_EQ(summary(false), "");
}

// A row that leaves the listing takes back exactly what it counted when it was made: the walker
// counts folders and junctions as directories, links to files (and dangling links) as files,
// stream rows not at all, and the size column adds a folder's size only under /\:S and a
// junction's never.
TEST(RowTotals, ADroppedRowTakesBackWhatItCounted) {
  constexpr uint32_t DIR = FILE_ATTRIBUTE_DIRECTORY;
  constexpr uint32_t LINK = FILE_ATTRIBUTE_REPARSE_POINT;
  // Only its address matters: a row with a parent is taken for a stream row.
  ListingRow parent = {};
  struct Case {
    const char* name;
    uint32_t attributes;
    bool is_directory;
    bool is_compressed;
    bool stream;
    bool folder_sizes;
    ListingTotals expected;  // from {10, 10, 10000, 5, 5000}
  } cases[] = {
      {"file", 0x20, false, false, false, false, {9, 10, 9000, 5, 4500}},
      {"compressed file", 0x820, false, true, false, false, {9, 10, 9000, 4, 4500}},
      {"link to a file", LINK, false, false, false, false, {9, 10, 9000, 5, 4500}},
      {"folder", DIR, true, false, false, false, {10, 9, 10000, 5, 4500}},
      {"folder under folder sizes", DIR, true, false, false, true, {10, 9, 9000, 5, 4500}},
      {"junction", DIR | LINK, true, false, false, true, {10, 9, 10000, 5, 4500}},
      {"stream of a file", 0x20, false, false, true, false, {10, 10, 9000, 5, 5000}},
      {"stream of a folder", DIR, true, false, true, false, {10, 10, 10000, 5, 5000}},
  };
  Settings saved = g_settings;
  ListingTotals saved_totals = g_listing_totals;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_settings.show_folder_sizes = c.folder_sizes;
    // Every counter starts well above what one row can take away, so the lower limit of zero plays
    // no part in these cases.
    g_listing_totals = {10, 10, 10000, 5, 5000};
    ListingRow row = {};
    row.attributes = c.attributes;
    row.is_directory = c.is_directory;
    row.is_compressed = c.is_compressed;
    row.parent = c.stream ? &parent : nullptr;
    // Size and compressed size differ, so the result shows which of them was subtracted from which
    // total: 10,000 - 1,000 = 9,000 and 5,000 - 500 = 4,500.
    row.size = 1000;
    row.compressed_size = 500;
    subtract_row_totals(&row);
    const ListingTotals& t = g_listing_totals;
    // Compared as one vector, so a failure prints all five counters together.
    EXPECT_EQ((std::vector<uint64_t>{t.files, t.directories, t.bytes, t.compressed_files,
                                     t.compressed_bytes}),
              (std::vector<uint64_t>{c.expected.files, c.expected.directories, c.expected.bytes,
                                     c.expected.compressed_files, c.expected.compressed_bytes}));
  }
  // A total never wraps below zero, whatever a row claims to have counted.
  g_listing_totals = {0, 0, 100, 0, 0};
  // Counts as a plain file of 1,000 bytes against a total of 100 bytes and no files; each counter
  // has to stop at 0.
  ListingRow big = {};
  big.size = 1000;
  big.compressed_size = 1;
  subtract_row_totals(&big);
  EXPECT_EQ(g_listing_totals.files, 0u);
  EXPECT_EQ(g_listing_totals.bytes, 0u);
  EXPECT_EQ(g_listing_totals.compressed_bytes, 0u);
  g_listing_totals = saved_totals;
  g_settings = saved;
}

}  // namespace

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
#include "platform/locale.h"
#include "platform/volume.h"

namespace {

// Disk space by folder: C:\a\ has reserved blocks (less free for the user), D:\ has none, any
// other folder cannot be asked.
bool fake_disk_space(const char* path, DiskSpace* out) {
  if (std::strcmp(path, "C:\\a\\") == 0) {
    *out = {1500000, 10000000, 2000000};
    return true;
  }
  if (std::strcmp(path, "D:\\") == 0) {
    *out = {700, 9000, 700};
    return true;
  }
  return false;
}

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
    g_listing_totals = {3, 3, 5000, 0, 0};
  }
  void TearDown() override {
    release_search_roots();
    set_direct_mode(false);
    g_listing_totals = saved_totals_;
    g_settings = saved_;
  }
  void add_roots(const std::vector<std::pair<const char*, const char*>>& roots) {
    SearchRoot** link = &g_search_roots;
    for (const auto& [drive, folder] : roots) {
      SearchRoot* root = static_cast<SearchRoot*>(counted_alloc_zeroed(sizeof(SearchRoot)));
      root->drive = counted_strdup(drive);
      root->folder = counted_strdup(folder);
      *link = root;
      link = &root->next;
    }
  }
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
    release_search_roots();
  }
}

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
    Settings before = g_settings;
    c.set();
    add_roots({{"C:", "\\a\\"}});
    EXPECT_EQ(summary(), c.expected);
    release_search_roots();
    g_settings = before;
  }
}

TEST_F(SummaryTest, CompressionAddsItsTwoLines) {
  g_settings.summary_mode = 2;
  g_settings.compression_display = 1;
  g_listing_totals = {1234, 3, 3000000, 17, 1000000};
  EXPECT_EQ(summary(),
            "      3,000,000 bytes in 1,234 files and 3 directories.\n"
            "      1,000,000 bytes after compressing 17 files.\n"
            "      2,000,000 bytes saved by compressing.\n");
  // Files that take more room than their size save a negative amount, not a wrapped count.
  g_listing_totals = {2, 0, 100, 2, 8192};
  EXPECT_EQ(summary(),
            "            100 bytes in 2 files and 0 directories.\n"
            "          8,192 bytes after compressing 2 files.\n"
            "         -8,092 bytes saved by compressing.\n");
}

TEST_F(SummaryTest, NothingListedNothingSummed) {
  add_roots({{"C:", "\\a\\"}});
  EXPECT_EQ(summary(false), "");
}

}  // namespace

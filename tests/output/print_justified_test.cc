/*
 * Checks the text that flush_listing prints from stored rows: paths padded to one column, roots
 * padded by a format string, bare lines, and a size column cut to the width it needs. Rows are
 * built field by field with emit_field, each ended by the "\n" emission, then flushed while stdout
 * is captured and split into lines. A test that prints a second listing first releases the rows
 * and turns direct mode off again, which is the state SetUp starts from.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "cmdline/settings.h"
#include "output/listing_flush.h"
#include "output/listing_rows.h"
#include "output/print_row.h"
#include "output/size_column.h"
#include "row_store_fixture.h"

namespace {

class PrintJustifiedTest : public RowStoreTest {
 protected:
  void SetUp() override {
    RowStoreTest::SetUp();
    // The order "U" compares rows as equal, so the lines come out as they were added and tests can
    // index them by position. The text lives in the fixture because the setting holds only a
    // pointer to it.
    g_settings.sort_order = order_;
    reset_size_column();
  }

  void add_row(const char* path, const char* name) {
    emit_field(NO_SLOT, "%s", "");
    emit_field(SIZE, "%*s ", 6, "12");
    emit_field(SHORT_NAME, "%-*s", 0, "");
    emit_field(PATH, "%s", path);
    emit_field(NAME, "%s", name);
    emit_field(NO_SLOT, "\n");
  }

  std::vector<std::string> flush_lines() {
    testing::internal::CaptureStdout();
    flush_listing();
    std::istringstream out(testing::internal::GetCapturedStdout());
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    return lines;
  }

  void add_rows() {
    add_row("a/", "x.c");
    add_row("longer/path/", "name.txt");
    add_row("", "noext");
    add_row("mid/dir/", "z.tar.gz");
  }

  char order_[2] = "U";
};

TEST_F(PrintJustifiedTest, PathsEndInOneColumn) {
  g_settings.justify_names = true;
  add_rows();
  std::vector<std::string> lines = flush_lines();
  ASSERT_EQ(lines.size(), 4u);
  const char* names[] = {"x.c", "name.txt", "noext", "z.tar.gz"};
  size_t column = lines[0].find(names[0]);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].find(names[i]), column) << lines[i];
    // The line must end with its name, so padding may go before the name but not after it.
    EXPECT_EQ(lines[i].size(), column + std::strlen(names[i])) << lines[i];
  }
  EXPECT_EQ(lines[1], "    12 longer/path/name.txt");
}

TEST_F(PrintJustifiedTest, PaddedRootsPutExtensionsInOneColumn) {
  g_settings.justify_names = true;
  char format[] = "P-10NE";
  g_settings.output_format = format;
  add_rows();
  std::vector<std::string> lines = flush_lines();
  ASSERT_EQ(lines.size(), 4u);
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find_first_not_of(' ', 12), 12u) << line;  // the name right after the path
    if (line.find('.') != std::string::npos) {
      // The longest path takes 12 characters and the root is padded to 10, so the dot lands at 12
      // + 10 = 22. The last dot counts: "z.tar.gz" has the root "z.tar".
      EXPECT_EQ(line.rfind('.'), 22u) << line;
    }
  }
}

TEST_F(PrintJustifiedTest, PlainAndBareLines) {
  add_rows();
  std::vector<std::string> lines = flush_lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "    12 a/x.c");
  release_listing_rows();
  set_direct_mode(false);
  g_settings.bare = true;
  add_rows();
  lines = flush_lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "longer/path/name.txt");
  EXPECT_EQ(lines[2], "noext");
}

TEST_F(PrintJustifiedTest, MinimumWidthSizesKeepOnlyTheNeededPadding) {
  // Sizes are emitted 30 wide and cut when flushed to the widest text present, here the 7
  // characters of "<DIR>  ", whose trailing blanks count.
  g_settings.size_min_width = true;
  const char* sizes[] = {"1,234", "7", "<DIR>  "};
  const char* names[] = {"a.c", "b.c", "sub"};
  for (int i = 0; i < 3; ++i) {
    emit_field(NO_SLOT, "%s", "");
    emit_field(SIZE, "%*s ", 30, sizes[i]);
    emit_field(PATH, "%s", "");
    emit_field(NAME, "%s", names[i]);
    emit_field(NO_SLOT, "\n");
  }
  std::vector<std::string> lines = flush_lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "  1,234 a.c");
  EXPECT_EQ(lines[1], "      7 b.c");
  EXPECT_EQ(lines[2], "<DIR>   sub");
  // The fields after the size moved with the text; the size field ends at the number.
  EXPECT_STREQ(slot_text(&listing_rows()[1], NAME), "b.c");
  EXPECT_EQ(slot_length(&listing_rows()[0], SIZE), 7);

  release_listing_rows();
  set_direct_mode(false);
  char format[] = "S|F";
  g_settings.output_format = format;
  for (int i = 0; i < 2; ++i) {
    emit_field(NO_SLOT, "%s", "");
    emit_field(SIZE, "%*s ", 30, sizes[i]);
    emit_field(PATH, "%s", "");
    emit_field(NAME, "%s", names[i]);
    emit_field(NO_SLOT, "\n");
  }
  lines = flush_lines();
  ASSERT_EQ(lines.size(), 2u);
  // Without the folder row the widest size is "1,234", so the column shrinks to 5 and "7" gets
  // four blanks. The "|" follows the number directly.
  EXPECT_EQ(lines[0], "1,234|a.c");
  EXPECT_EQ(lines[1], "    7|b.c");
}

}  // namespace

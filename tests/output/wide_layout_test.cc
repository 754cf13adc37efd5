/*
 * Checks the wide listing at two levels: the arithmetic that splits a line into columns, and the
 * text that comes out when stored rows are flushed. The first two tests call compute_wide_layout
 * and wide_cell_row directly with plain numbers. The others emit rows field by field into the row
 * store, flush them with stdout captured, and compare cells at computed offsets. Settings that
 * affect cell width must be in place before the flush, and a second listing within one test first
 * needs the old rows released.
 */
#include "output/wide_layout.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cmdline/settings.h"
#include "output/listing_flush.h"
#include "output/listing_rows.h"
#include "row_store_fixture.h"

namespace {

// A positive wide_columns is an upper limit and a negative one asks for that many columns even if
// they overrun the line. In the first case 80 / 13 gives 6 columns, and 25 rows need 5 lines. With
// -4 on a line of 40 only 3 would fit, so the line grows to 4 * 13 = 52.
TEST(WideLayout, ColumnArithmetic) {
  struct {
    uint32_t line_width, rows, cell;
    int wide_columns;
    uint32_t columns, lines, column_width, final_line_width;
  } cases[] = {
      {80, 25, 13, WIDE_AUTOMATIC, 6, 5, 13, 80},  // 25 names of 12 characters
      {80, 25, 13, 2, 2, 13, 40, 80},              // at most 2
      {80, 25, 13, 9, 6, 5, 13, 80},               // at most 9, only 6 fit
      {40, 25, 13, -4, 4, 7, 13, 52},              // exactly 4: wider than the window
      {80, 3, 13, -4, 3, 1, 13, 39},               // no more columns than rows
      {80, 5, 120, WIDE_AUTOMATIC, 1, 5, 80, 80},  // a cell wider than the line
      {80, 0, 1, WIDE_AUTOMATIC, 80, 0, 1, 80},    // an empty listing has no lines
      {80, 7, 80, 0, 1, 7, 80, 80},                // not wide
  };
  for (const auto& c : cases) {
    // line_width is both input and result: it starts as the window's width and may be changed by
    // the call.
    WideLayout layout = {c.line_width, 0, 0, 0};
    compute_wide_layout(&layout, c.rows, c.cell, c.wide_columns);
    EXPECT_EQ(layout.columns, c.columns) << c.rows << "/" << c.cell << "/" << c.wide_columns;
    EXPECT_EQ(layout.lines, c.lines) << c.rows << "/" << c.cell;
    EXPECT_EQ(layout.column_width, c.column_width) << c.rows << "/" << c.cell;
    EXPECT_EQ(layout.line_width, c.final_line_width) << c.rows << "/" << c.cell;
  }
}

TEST(WideLayout, VerticalOrderFillsColumnsFirst) {
  WideLayout layout = {80, 0, 0, 0};
  compute_wide_layout(&layout, 7, 26, WIDE_AUTOMATIC);
  ASSERT_EQ(layout.columns, 3u);
  ASSERT_EQ(layout.lines, 3u);
  const uint32_t expected[] = {0, 3, 6, 1, 4, 7, 2, 5, 8};
  for (uint32_t p = 0; p < 9; ++p) EXPECT_EQ(wide_cell_row(layout, p, true), expected[p]) << p;
  EXPECT_EQ(wide_cell_row(layout, 5, false), 5u);
}

class WideFlushTest : public RowStoreTest {
 protected:
  void SetUp() override {
    // The base fixture goes first, so that the settings made below are applied on top of its own
    // setup.
    RowStoreTest::SetUp();
    g_settings.sort_order = order_;
    g_settings.wide_columns = WIDE_AUTOMATIC;
  }

  // Builds a row from its fields. The size takes six places and a blank, so "12" gives a prefix of
  // 7 characters that shows up only in the full format.
  void add_row(const std::string& name, const char* size = "12") {
    emit_field(NO_SLOT, "%s", "");
    emit_field(SIZE, "%*s ", 6, size);
    emit_field(PATH, "%s", "");
    emit_field(NAME, "%s", name.c_str());
    emit_field(NO_SLOT, "\n");
  }

  std::string flush_text() {
    testing::internal::CaptureStdout();
    flush_listing();
    return testing::internal::GetCapturedStdout();
  }

  // getline drops the newline and adds no empty entry after the last one, so the size is the
  // number of lines. A missing final newline would go unnoticed here.
  static std::vector<std::string> split(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Twelve characters, which with one separating blank make a cell of 13.
  static std::string name(char letter) { return std::string(8, letter) + ".txt"; }

  char order_[2] = "U";
};

TEST_F(WideFlushTest, TwentyFiveNamesFillSixColumnsOfThirteen) {
  for (int i = 0; i < 25; ++i) add_row(name(static_cast<char>('A' + i)));
  std::string text = flush_text();
  std::vector<std::string> lines = split(text);
  ASSERT_EQ(lines.size(), 5u);
  for (int line = 0; line < 4; ++line) {
    for (int column = 0; column < 6; ++column)
      EXPECT_EQ(lines[line].substr(13 * column, 12),
                name(static_cast<char>('A' + line * 6 + column)));
    // Five full cells and a bare name: 5 * 13 + 12 = 77.
    EXPECT_EQ(lines[line].size(), 77u);  // the last cell of a line has no trailing blanks
  }
  // The last line: one name followed by five empty cells.
  EXPECT_EQ(lines[4], name('Y') + std::string(1 + 4 * 13, ' '));
  // split() can't tell whether the last line was ended, so the raw text is checked.
  EXPECT_EQ(text.back(), '\n');
}

TEST_F(WideFlushTest, VerticalColumnsAndAtMostN) {
  g_settings.wide_vertical = true;
  // Names of 25 characters and a blank make cells of 26, so three columns start at 0, 26 and 52.
  // Seven rows need three lines, and only the first line has a name in its third column.
  for (int i = 0; i < 7; ++i) add_row(std::string(25, static_cast<char>('a' + i)));
  std::vector<std::string> lines = split(flush_text());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 1) + lines[0].substr(26, 1) + lines[0].substr(52, 1), "adg");
  EXPECT_EQ(lines[1].substr(0, 1) + lines[1].substr(26, 1), "be");
  EXPECT_EQ(lines[2].substr(0, 1) + lines[2].substr(26, 1), "cf");
  EXPECT_EQ(lines[1].find_first_not_of(' ', 52), std::string::npos);

  // The second listing starts from an empty store with direct mode off, otherwise the first seven
  // rows would still be there.
  release_listing_rows();
  set_direct_mode(false);
  g_settings.wide_vertical = false;
  g_settings.wide_columns = 2;
  for (int i = 0; i < 5; ++i) add_row(name(static_cast<char>('A' + i)));
  lines = split(flush_text());
  ASSERT_EQ(lines.size(), 3u);
  // A limit of two columns spreads the cells to 80 / 2 = 40, so 28 blanks follow the 12 characters
  // of the name.
  EXPECT_EQ(lines[0], name('A') + std::string(28, ' ') + name('B'));
}

// A cell of 101 exceeds the line of 80, which leaves one column. The long name is neither cut nor
// wrapped, and the short ones get no trailing blanks because each is the last cell of its line.
TEST_F(WideFlushTest, NameLongerThanTheLinePrintsWhole) {
  std::string long_name(100, 'L');
  add_row("a.c");
  add_row(long_name);
  add_row("b.c");
  std::vector<std::string> lines = split(flush_text());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "a.c");
  EXPECT_EQ(lines[1], long_name);
  EXPECT_EQ(lines[2], "b.c");
}

TEST_F(WideFlushTest, EmptyListingPrintsNothing) {
  EXPECT_EQ(flush_text(), "");
}

// The size moves behind the name in brackets and counts towards the cell width. Two rows still get
// seven columns, since automatic mode doesn't limit columns to the number of rows.
TEST_F(WideFlushTest, AbbreviatedSizesFollowTheNames) {
  g_settings.size_format = 3;
  g_settings.size_min_width = true;
  add_row("a.c", "2KB");
  add_row("bb.c", "999B");
  std::vector<std::string> lines = split(flush_text());
  ASSERT_EQ(lines.size(), 1u);
  // The widest cell, "bb.c(999B)", and one blank: 7 columns of 11; the empty cells fill the line.
  EXPECT_EQ(lines[0], "a.c(2KB)   bb.c(999B)" + std::string(1 + 4 * 11, ' '));
}

TEST_F(WideFlushTest, DisplayedPathsStayInsideTheirCells) {
  auto add_paths = [] {
    for (int i = 0; i < 4; ++i) {
      emit_field(NO_SLOT, "%s", "");
      emit_field(PATH, "%s", i % 2 ? "deeper/dir/" : "d/");
      emit_field(NAME, "%s", "f.c");
      emit_field(NO_SLOT, "\n");
    }
  };
  // Under /J the paths are right-aligned to the widest one: cells of 11 + 3 + 1 = 15, 5 columns
  // of 16.
  g_settings.justify_names = true;
  add_paths();
  std::vector<std::string> lines = split(flush_text());
  ASSERT_EQ(lines.size(), 1u);
  for (size_t cell = 0; cell < 4; ++cell)
    EXPECT_EQ(lines[0].substr(cell * 16 + 11, 3), "f.c") << lines[0];

  // Without /J the cell pads the widest path before the whole path and name: 3 columns of 26.
  release_listing_rows();
  set_direct_mode(false);
  g_settings.justify_names = false;
  add_paths();
  lines = split(flush_text());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(11, 5), "d/f.c");
  // A cell is 11 for the path padding, 14 for the longest path with name, and one blank, so 26.
  // The name starts at offset 11 whatever its own path length, and the fourth row wraps to the
  // second line.
  EXPECT_EQ(lines[0].substr(26 + 11, 14), "deeper/dir/f.c");
  EXPECT_EQ(lines[0].substr(52 + 11, 5), "d/f.c");
  EXPECT_EQ(lines[1].substr(11, 14), "deeper/dir/f.c");
}

TEST_F(WideFlushTest, FullFormatCellsAreAligned) {
  g_settings.wide_full_format = true;
  add_row("a.c");
  add_row("longer.name");
  add_row("b");
  std::vector<std::string> lines = split(flush_text());
  ASSERT_EQ(lines.size(), 1u);
  // Each cell is the widest line (7 + 11) and two blanks, spread over the line.
  uint32_t width = 80 / (80 / 20);
  EXPECT_EQ(lines[0].substr(0, 10), "    12 a.c");
  EXPECT_EQ(lines[0].substr(width, 18), "    12 longer.name");
  EXPECT_EQ(lines[0].substr(2 * width, 8), "    12 b");
}

}  // namespace

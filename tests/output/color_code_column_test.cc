/*
 * Checks the column that shows a colour code and the escape sequences that colour a listing. The
 * fixture installs a small colour table with ANSI colours on. Tests then emit rows and compare
 * either the text stored in a row's slot or the captured standard output, first for collected rows
 * and then in direct mode.
 */
#include "output/color_code_column.h"

#include <gtest/gtest.h>

#include <string>

#include "control/console_output.h"
#include "match/wildcard.h"
#include "output/color_console.h"
#include "output/color_table.h"
#include "output/listing_rows.h"
#include "row_store_fixture.h"

namespace {

class ColorCodeTest : public RowStoreTest {
 protected:
  // The output state is saved before it is replaced, and the old colour table is released before
  // the test's own definitions are parsed.
  void SetUp() override {
    RowStoreTest::SetUp();
    saved_output_ = g_output;
    g_output = OutputState();
    g_output.redirected = true;
    g_settings.ansi_colors = true;
    g_settings.default_color = 0x07;
    g_settings.default_color_matcher = wildcard_match;
    release_color_table();
    parse_color_definitions("exe:bright red;dir:yellow on blue");
  }
  // The colour is set back while the test's output state is still in place, with the escape
  // sequence captured so that it stays out of the test log.
  void TearDown() override {
    ::testing::internal::CaptureStdout();
    set_color(0x07);
    ::testing::internal::GetCapturedStdout();
    release_color_table();
    g_output = saved_output_;
    RowStoreTest::TearDown();
  }
  OutputState saved_output_;
};

// Display 2 gives the hexadecimal code, 1 the words and 0 nothing. The high digit is the
// background: 0x16 is yellow (6) on blue (1).
TEST_F(ColorCodeTest, ColumnShowsWordsHexOrBlanks) {
  struct Case {
    int display;
    uint16_t color;
    const char* expected;
  };
  const Case cases[] = {
      {2, 0x0C, ":C0C "},
      {2, 0x4F, ":C4F "},
      {2, COLOR_UNSET, "     "},
      {1, 0x0C, ":C BRI RED ON BLA   "},
      {1, 0x16, ":C YEL ON BLU       "},
      {1, 0xFF, ":C BRI WHI ON BRI WHI "},  // longer than the column: nothing is cut
      {1, COLOR_UNSET, "                      "},
      {0, 0x0C, ""},
  };
  for (const Case& c : cases) {
    g_settings.color_display = c.display;
    emit_field(NO_SLOT, "%s", "");
    emit_color_code_column(c.color);
    ListingRow* row = current_row();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(std::string(slot_text(row, COLOR_CODE), slot_length(row, COLOR_CODE)), c.expected)
        << c.display << " " << std::hex << c.color;
    // Ends the row, so that the next case is written to a new one.
    emit_field(NO_SLOT, "\n");
  }
}

// Collecting stores the colour in the row and prints nothing. The flag ROW_COLOR_CHOSEN marks a
// stored choice; the third row has 0, so its colour is picked at print time from the directory
// attribute 0x10.
TEST_F(ColorCodeTest, CollectedRowsKeepTheirColourForThePrint) {
  ::testing::internal::CaptureStdout();
  emit_field(NO_SLOT, "%s", "");
  EXPECT_EQ(begin_entry_color(0x20, "A.EXE"), 0x0C);
  emit_field(NAME, "%s", "A.EXE");
  emit_field(NO_SLOT, "\n");
  emit_field(NO_SLOT, "%s", "");
  EXPECT_EQ(begin_entry_color(0x20, "b.doc"), 0x07);
  emit_field(NAME, "%s", "b.doc");
  emit_field(NO_SLOT, "\n");
  // A row that the walk did not colour (a stream row): chosen from attributes and extension.
  emit_field(NAME, "%s", "sub.d");
  if (ListingRow* row = current_row()) row->attributes = 0x10;
  emit_field(NO_SLOT, "\n");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "nothing is coloured while collecting";

  ASSERT_EQ(listing_row_count(), 3u);
  ListingRow* rows = listing_rows();
  EXPECT_EQ(rows[0].color, ROW_COLOR_CHOSEN | 0x0C);
  EXPECT_EQ(rows[2].color, 0);
  ::testing::internal::CaptureStdout();
  for (uint32_t i = 0; i < 3; ++i) {
    select_row_color(&rows[i]);
    reset_color();
  }
  select_row_color(nullptr);
  // Four sequences for three rows: "b.doc" has the default colour, which is already active, so
  // neither its selection nor its reset prints anything. The null row prints nothing either.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "\x1b[1;31;40m\x1b[37;40m\x1b[33;44m\x1b[37;40m");
}

// "x.doc" has no entry in the table and prints nothing. "x.exe" has one, but output is suppressed
// by then, so the folder's sequence is the only one.
TEST_F(ColorCodeTest, DirectModeColoursOnlyEntriesFromTheTable) {
  set_direct_mode(true);
  ::testing::internal::CaptureStdout();
  begin_entry_color(0x20, "x.doc");
  begin_entry_color(0x10, "folder");
  set_output_suppressed(true);
  begin_entry_color(0x20, "x.exe");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\x1b[33;44m");
}

}  // namespace

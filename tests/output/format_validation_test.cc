/*
 * Checks the pass that reconciles the display settings before a listing is made. Each test sets a
 * few fields of g_settings, runs validate_output_settings and looks at what it derived: columns
 * switched on by the format's letters, settings implied by others, and combinations that are
 * turned off. Settings that cannot be honoured end the process with code 3 and a message, so those
 * cases run as death tests.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "cmdline/settings.h"
#include "control/locale_setup.h"
#include "control/memory.h"
#include "output/listing_rows.h"
#include "output/output_validation.h"

namespace {

// Gives each test a known sort order, time field and attribute letters, and puts the global state
// back afterwards, since validation writes its results into g_settings itself.
class FormatValidationTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_settings;
    g_settings.sort_order = const_cast<char*>(DEFAULT_SORT_ORDER);
    g_settings.time_fields = counted_strdup("W");
    g_settings.attribute_letters = counted_strdup("");
  }
  // Direct mode and output suppression are reset through their own functions, as copying the saved
  // settings back does not cover them.
  void TearDown() override {
    set_direct_mode(false);
    set_output_suppressed(false);
    g_settings = saved_;
  }
  // Stores a counted copy of the format as the setting, so that validation meets it the way it
  // meets any other output format.
  void validate_format(const char* format) {
    g_settings.output_format = counted_strdup(format);
    validate_output_settings();
  }
  Settings saved_;
};

TEST_F(FormatValidationTest, FormatLettersSwitchOnTheirColumns) {
  // Size and times are switched off first, so that finding them on later shows that S and TYC did
  // it.
  g_settings.show_size = false;
  g_settings.show_times = false;
  validate_format("+;@BCHIJOSVW_ MC MM MSHA256 TYC \"O\"");
  EXPECT_TRUE(g_settings.show_descriptions);
  EXPECT_EQ(g_settings.color_display, 1);
  EXPECT_EQ(g_settings.show_links, 1);
  // The letters were empty after SetUp; B fills in a full set, because an attribute column without
  // letters would have nothing to show.
  EXPECT_STREQ(g_settings.attribute_letters, "RHSAD");
  EXPECT_EQ(g_settings.compression_display, 1);
  EXPECT_TRUE(g_settings.show_hex_names);
  EXPECT_TRUE(g_settings.show_unique_id);
  EXPECT_EQ(g_settings.show_junction_targets, 1);
  EXPECT_TRUE(g_settings.show_owner);
  EXPECT_TRUE(g_settings.show_size);
  EXPECT_STREQ(g_settings.version_types, "V");
  EXPECT_TRUE(g_settings.show_name_length);
  EXPECT_EQ(g_settings.fragment_display, 2);
  EXPECT_TRUE(g_settings.checksums[CHECKSUM_CRC32]);
  EXPECT_TRUE(g_settings.checksums[CHECKSUM_MD5]);
  EXPECT_TRUE(g_settings.checksums[CHECKSUM_SHA256]);
  // MSHA256 selects its own checksum only and leaves the other SHA kinds alone.
  EXPECT_FALSE(g_settings.checksums[CHECKSUM_SHA1]);
  EXPECT_TRUE(g_settings.show_times);
  // The C of TYC is appended to the "W" from SetUp, which stays first.
  EXPECT_STREQ(g_settings.time_fields, "WC");
  EXPECT_TRUE(g_settings.examination_needed);  // links, fragments and checksums need the file
  // An output format keeps an unsorted listing collected.
  EXPECT_FALSE(direct_mode());
}

// Year, month and day pieces can only be cut from a normally rendered date, so style 4 is replaced
// by 2 and the day difference is cleared. Both pieces use the write time, which is already listed,
// and "W" is not added twice.
TEST_F(FormatValidationTest, TimePiecesNeedTheNormalDateForm) {
  g_settings.time_style = 4;  // raw
  g_settings.delta_days = 1;
  validate_format("TYW-TMW");
  EXPECT_EQ(g_settings.time_style, 2);
  EXPECT_EQ(g_settings.delta_days, 0);
  EXPECT_STREQ(g_settings.time_fields, "W");
}

// The name limit becomes the width in the generated format: 12 gives "12F SD +". Its + goes along
// with descriptions being shown.
TEST_F(FormatValidationTest, TruncatedNamesImplyTheirFormat) {
  g_settings.truncate_names = true;
  g_settings.name_limit = 12;
  validate_output_settings();
  EXPECT_STREQ(g_settings.output_format, "12F SD +");
  EXPECT_TRUE(g_settings.show_descriptions);
}

TEST_F(FormatValidationTest, DerivedDisplaySettings) {
  g_settings.path_display = 3;  // /F
  g_settings.size_format = 3;
  g_settings.wide_columns = WIDE_AUTOMATIC;
  g_settings.duplicate_mode = 1;  // by MD5
  g_settings.show_folder_counts = true;
  // The settings hold just a pointer to this local filter, which TearDown drops by restoring the
  // saved copy. Its 'A' makes the access time needed, hence "WA" below.
  RangeFilter range = {'A', 0, 1, false, nullptr};
  g_settings.date_ranges = &range;
  validate_output_settings();
  EXPECT_TRUE(g_settings.bare);
  EXPECT_EQ(g_settings.hide_dot_entries, 1);
  EXPECT_EQ(g_settings.show_junction_targets, 0);
  EXPECT_TRUE(g_settings.size_min_width);
  EXPECT_TRUE(g_settings.checksums[CHECKSUM_MD5]);
  EXPECT_EQ(g_settings.recursion_depth, -1);
  EXPECT_TRUE(g_settings.folder_totals_needed);
  EXPECT_STREQ(g_settings.time_fields, "WA");
}

TEST_F(FormatValidationTest, ScreenTiedPathsTurnJustificationOff) {
  g_settings.justify_names = true;
  g_settings.path_display = 4;
  g_settings.path_display_limit = -2;
  validate_output_settings();
  EXPECT_FALSE(g_settings.justify_names);
}

using FormatValidationDeathTest = FormatValidationTest;

// EXPECT_EXIT runs each call in a child process, so the exit and the changed settings do not reach
// the next case. The expected texts are regular expressions, which is why the parentheses are
// escaped.
TEST_F(FormatValidationDeathTest, MalformedFormatsEndTheRun) {
  EXPECT_EXIT(validate_format("N TQ"), testing::ExitedWithCode(3),
              "The output format specifies an illegal time field /\\(TQ\\)\n");
  EXPECT_EXIT(validate_format("MX"), testing::ExitedWithCode(3),
              "The output format specifies an illegal checksum field: /O:MX\n");
  EXPECT_EXIT(validate_format("MSHA3"), testing::ExitedWithCode(3),
              "The sort order specifies an illegal checksum field: /O:MSHA3\n");
}

// Each weekday style depends on one name table, and a longest name of 0 marks that table as
// unavailable.
TEST_F(FormatValidationTest, WeekdayNamesMustBeAvailable) {
  const struct {
    int style;
    DayNameTable* table;
    const char* message;
  } cases[] = {{1, &g_shortest_day_names, "The day of week /TO- is not available"},
               {2, &g_short_day_names, "The day of week /TO is not available"},
               {3, &g_full_day_names, "The day of week /TO\\+ is not available"}};
  for (const auto& c : cases) {
    g_settings.weekday_style = c.style;
    // The tables are globals outside g_settings, so TearDown would not bring them back. The child
    // process sees the emptied table, and the parent restores it before the next case.
    DayNameTable kept = *c.table;
    c.table->longest = 0;
    EXPECT_EXIT(validate_output_settings(), ::testing::ExitedWithCode(3), c.message);
    *c.table = kept;
  }
  g_settings.weekday_style = 4;  // the weekday number needs no names
  DayNameTable kept = g_short_day_names;
  g_short_day_names.longest = 0;
  // Returning at all is the check here: a rejected style would end the test process.
  validate_output_settings();
  g_short_day_names = kept;
}

}  // namespace

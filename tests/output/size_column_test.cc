/*
 * Checks the size and compression columns: the text put into a row's slot, the raw numbers kept in
 * the row, and the running totals. Each case changes the global settings, emits a row and reads
 * its slot back. The column width is chosen at the first emission and then kept, together with the
 * widest text seen, so a case that needs another width must call reset_size_column first. The
 * later tests hold the short path for plain whole sizes to the same results as the general
 * formatter.
 */
#include "output/size_column.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cmdline/settings.h"
#include "output/listing_rows.h"
#include "output/listing_totals.h"
#include "output/size_format.h"
#include "platform/files.h"
#include "platform/locale.h"

namespace {

constexpr uint32_t FILE_BITS = FILE_ATTRIBUTE_ARCHIVE;
constexpr uint32_t FOLDER_BITS = FILE_ATTRIBUTE_DIRECTORY;
// A junction carries the directory bit as well, so code that looks at that bit alone takes it for
// a folder.
constexpr uint32_t JUNCTION_BITS = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;

// Each emission builds one row of the store, whose size slot and raw numbers the cases read.
class SizeColumnTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The locale is fixed before it is loaded, so the expected digit grouping does not depend on
    // the environment the tests run in. The final 1 replaces an LC_ALL that is already set.
    setenv("LC_ALL", "C", 1);
    load_user_locale();
  }
  void SetUp() override {
    saved_ = g_settings;
    release_listing_rows();
    set_output_suppressed(false);
    set_direct_mode(false);
    // The width and the widest text outlive a test, so without this the first test to run would
    // set the column for the others.
    reset_size_column();
    g_listing_totals = {};
  }
  void TearDown() override {
    release_listing_rows();
    reset_size_column();
    g_listing_totals = {};
    g_settings = saved_;
  }

  // Emits the size column of one entry into a row of its own and returns that row.
  const ListingRow& row_of(uint64_t size, uint32_t attributes, uint64_t* total) {
    emit_field(NO_SLOT, "%s", "");
    emit_size_column(nullptr, SIZE, size, attributes, total);
    emit_field(NAME, "%s", "x");
    emit_field(NO_SLOT, "\n");
    // The reference points into the store, so the tests read a row before they emit the next one.
    return listing_rows()[listing_row_count() - 1];
  }

  static std::string slot(const ListingRow& row, int which) {
    // The length marks the end of the slot, and the separating space after the column is part of
    // it: a column of 13 gives 14 characters.
    return std::string(slot_text(&row, which), slot_length(&row, which));
  }

  Settings saved_;
};

TEST_F(SizeColumnTest, DefaultColumnRightAlignsFilesAndMarksFolders) {
  uint64_t total = 0;
  const ListingRow& file = row_of(1536, FILE_BITS, &total);
  EXPECT_EQ(slot(file, SIZE), "        1,536 ");
  EXPECT_EQ(file.size, 1536u);
  EXPECT_FALSE(file.is_directory);
  const ListingRow& folder = row_of(4096, FOLDER_BITS, &total);
  // "<DIR>" ends two columns left of the numbers.
  EXPECT_EQ(slot(folder, SIZE), "      <DIR>   ");
  EXPECT_TRUE(folder.is_directory);
  const ListingRow& junction = row_of(0, JUNCTION_BITS, &total);
  EXPECT_EQ(slot(junction, SIZE), " <JUNCTION>   ");
  EXPECT_TRUE(junction.is_directory);
  EXPECT_EQ(total, 1536u) << "folders and junctions add nothing";
  EXPECT_EQ(size_column_width(), 13);
  EXPECT_EQ(widest_size_text(), 10) << "a junction counts as 10";
}

TEST_F(SizeColumnTest, AbbreviatedFormsUseShortMarkers) {
  g_settings.size_format = SIZE_ABBREVIATED | SIZE_BASE_TWO;
  // 1536 is one and a half times 1024 and shows as 2KB. A null total is accepted when a case does
  // not need the sum.
  EXPECT_EQ(slot(row_of(1536, FILE_BITS, nullptr), SIZE), "   2KB ");
  EXPECT_EQ(slot(row_of(0, FOLDER_BITS, nullptr), SIZE), " <DIR> ");
  EXPECT_EQ(slot(row_of(0, JUNCTION_BITS, nullptr), SIZE), " <JNC> ");
  EXPECT_EQ(widest_size_text(), 5);
}

TEST_F(SizeColumnTest, WidthIsChosenOnceByTheForm) {
  struct WidthCase {
    int format;
    int places;
    int width;
    bool min_width;
    int expected;
  };
  // The form sets the width unless a setting overrides it: format 3 gives 6 by itself, 9 with
  // size_width 9, and 30 once size_min_width is on, which wins over the explicit 9.
  const WidthCase cases[] = {
      {0, 1, 0, false, 13}, {SIZE_DIVIDED, 1, 0, false, 13},
      {35, 1, 0, false, 8}, {33, 0, 0, false, 6},
      {19, 1, 0, false, 6}, {17, 3, 0, false, 8},
      {5, 1, 0, false, 10}, {3, 1, 0, false, 6},
      {11, 1, 0, false, 6}, {1, 1, 0, false, 5},
      {9, 1, 0, false, 5},  {3, 1, 9, false, 9},
      {3, 1, 9, true, 30},
  };
  for (const WidthCase& c : cases) {
    // Without the reset, the width chosen for the previous case would still apply.
    reset_size_column();
    g_settings.size_format = c.format;
    g_settings.size_places = c.places;
    g_settings.size_width = c.width;
    g_settings.size_min_width = c.min_width;
    row_of(1, FILE_BITS, nullptr);
    EXPECT_EQ(size_column_width(), c.expected) << "format " << c.format;
    g_settings.size_width = 3;  // the width stays as first chosen
    row_of(1, FILE_BITS, nullptr);
    EXPECT_EQ(size_column_width(), c.expected) << "format " << c.format;
  }
}

TEST_F(SizeColumnTest, HiddenSizesStillCountButEmitNothing) {
  g_settings.show_size = false;
  uint64_t total = 0;
  const ListingRow& file = row_of(1536, FILE_BITS, &total);
  EXPECT_EQ(slot_length(&file, SIZE), 0);
  EXPECT_EQ(file.size, 0u) << "the row keeps no size";
  EXPECT_EQ(total, 1536u);
  // The directory flag is set even though no column text is shown.
  EXPECT_TRUE(row_of(0, FOLDER_BITS, &total).is_directory);
}

TEST_F(SizeColumnTest, UnknownAttributesOnlyCount) {
  uint64_t total = 0;
  const ListingRow& row = row_of(700, SIZE_NO_ATTRIBUTES, &total);
  // Without attributes the column shows neither a number nor a marker, just 13 blanks and the
  // separator, but the size is still added to the total.
  EXPECT_EQ(slot(row, SIZE), std::string(14, ' '));
  EXPECT_EQ(total, 700u);
  EXPECT_FALSE(row.is_directory);
}

TEST_F(SizeColumnTest, ClusterSizesRoundFilesUp) {
  uint64_t total = 0;
  g_settings.cluster_size = 4096;
  const ListingRow& rounded = row_of(1, FILE_BITS, &total);
  EXPECT_EQ(slot(rounded, SIZE), "        4,096 ");
  EXPECT_EQ(rounded.size, 4096u);
  EXPECT_EQ(row_of(8192, FILE_BITS, &total).size, 8192u) << "a multiple stays";
  // Rounding this up to a multiple of 4096 would pass the largest 64-bit value, so the size stays
  // as it is. The null total keeps it out of the sum checked below.
  EXPECT_EQ(row_of(UINT64_MAX, FILE_BITS, nullptr).size, UINT64_MAX) << "no wrap to 0";
  EXPECT_EQ(total, 4096u + 8192u);

  // Detection without an answer from the file system: the fallback cluster, or nothing.
  g_settings.cluster_size = -512;
  // The negative value supplies a fallback cluster of 512, and 1000 rounds up to two of them,
  // 1024.
  EXPECT_EQ(row_of(1000, FILE_BITS, nullptr).size, 1024u);
  g_settings.cluster_size = -1;
  total = 0;
  const ListingRow& unknown = row_of(1536, FILE_BITS, &total);
  // With no cluster size known, the column stays blank and nothing is counted, but the row keeps
  // the size it was given.
  EXPECT_EQ(slot(unknown, SIZE), std::string(14, ' '));
  EXPECT_EQ(unknown.size, 1536u);
  EXPECT_EQ(total, 0u);
  // Folders are never rounded; with folder sizes they show and count their size.
  g_settings.cluster_size = 4096;
  g_settings.show_folder_sizes = true;
  // 2048 is less than one cluster, so a rounded folder would show 4,096 here.
  const ListingRow& folder = row_of(2048, FOLDER_BITS, &total);
  EXPECT_EQ(slot(folder, SIZE), "        2,048 ");
  EXPECT_TRUE(folder.is_directory);
  EXPECT_EQ(total, 2048u);
}

// A whole size written straight into the row is the column text of the general formatter:
// digits grouped or not (up to the locale's first group and past it), padded to the column or
// wider than it, with the total, the widest text and the row's size as the formatter keeps them.
TEST_F(SizeColumnTest, PlainSizesInPlaceMatchTheFormatter) {
  const uint64_t sizes[] = {0, 7, 999, 1000, 123456, 1234567890123ull, UINT64_MAX};
  for (bool separators : {false, true}) {
    // The widths cover the default of 13, one that longer numbers overflow, the widest that the
    // plain form takes, and one beyond it. The largest size has 20 digits, or 26 characters with
    // separators, so it overflows 24 but fits in 30.
    for (int width : {0, 3, 24, 30}) {
      reset_size_column();
      g_settings.thousands_separator = separators;
      g_settings.size_width = width;
      uint64_t total = 0;
      uint64_t expected_total = 0;
      int widest = 0;
      for (uint64_t size : sizes) {
        char digits[64];
        size_t length = format_size(digits, sizeof digits, size);
        char expected[80];
        // Before the first row of a round no width has been chosen, so the test works out the one
        // to expect: the setting, or 13 when that is 0. Later rows use the width already chosen.
        // The format pads short numbers but does not cut long ones.
        std::snprintf(expected, sizeof expected, "%*s ",
                      size_column_width() ? size_column_width()
                      : width             ? width
                                          : 13,
                      digits);
        const ListingRow& row = row_of(size, FILE_BITS, &total);
        EXPECT_EQ(slot(row, SIZE), expected) << size << " separators " << separators;
        EXPECT_EQ(row.size, size);
        // Adding the largest 64-bit value wraps this sum. Unsigned arithmetic wraps the same way
        // on both sides, so the totals can still be compared.
        expected_total += size;
        if (static_cast<int>(length) > widest) widest = static_cast<int>(length);
      }
      EXPECT_EQ(total, expected_total);
      EXPECT_EQ(widest_size_text(), widest) << "separators " << separators << " width " << width;
    }
  }
}

// The walk takes the plain form once per folder: it applies to whole sizes in a column of at
// most 24, and a size with more digits than the form allows is left to the formatter, with
// nothing written or counted.
TEST_F(SizeColumnTest, PlainFormAppliesToWholeSizesInANarrowColumnOnly) {
  struct Case {
    int format;
    int64_t cluster;
    bool shown;
    int width;
    size_t digits;
  };
  // 20 is the digit count of the largest 64-bit size, and 0 means that the plain form does not
  // apply. The last two cases sit on either side of the limit of 24.
  const Case cases[] = {{0, 0, true, 0, 20},   {SIZE_ABBREVIATED, 0, true, 0, 0},
                        {0, 4096, true, 0, 0}, {0, 0, false, 0, 0},
                        {0, 0, true, 24, 20},  {0, 0, true, 25, 0}};
  for (const Case& c : cases) {
    reset_size_column();
    g_settings.size_format = c.format;
    g_settings.cluster_size = c.cluster;
    g_settings.show_size = c.shown;
    g_settings.size_width = c.width;
    g_settings.thousands_separator = false;
    EXPECT_EQ(plain_size_digits(), c.digits) << c.format << " " << c.cluster << " " << c.width;
    // With separators only the digits of the locale's first group go without one.
    g_settings.thousands_separator = true;
    EXPECT_EQ(plain_size_digits(), std::min(c.digits, locale_ungrouped_digits())) << c.format;
  }
  reset_size_column();
  // The last case left a width of 25, which rules the plain form out, so the saved settings come
  // back before it is tried directly.
  g_settings = saved_;
  uint64_t total = 0;
  emit_field(NO_SLOT, "%s", "");
  // Five digits exceed the limit of 3, so the call refuses. The row stays open, and the next call
  // fills the same slot with 123.
  EXPECT_FALSE(emit_plain_size(12345, 3, &total));
  EXPECT_EQ(total, 0u);
  EXPECT_TRUE(emit_plain_size(123, 3, &total));
  emit_field(NAME, "%s", "x");
  emit_field(NO_SLOT, "\n");
  EXPECT_EQ(total, 123u);
  EXPECT_EQ(slot(listing_rows()[0], SIZE), "          123 ");
  EXPECT_EQ(listing_rows()[0].size, 123u);
}

class CompressionColumnTest : public SizeColumnTest {
 protected:
  const ListingRow& compressed_row(uint64_t size, uint64_t compressed, uint32_t kind) {
    emit_field(NO_SLOT, "%s", "");
    emit_compression_column(nullptr, size, compressed, kind);
    emit_field(NAME, "%s", "x");
    emit_field(NO_SLOT, "\n");
    return listing_rows()[listing_row_count() - 1];
  }
};

TEST_F(CompressionColumnTest, PercentShowsTheShareSaved) {
  g_settings.compression_display = 1;
  const ListingRow& plain = compressed_row(1000, 1000, SIZE_NO_ATTRIBUTES);
  EXPECT_EQ(slot(plain, COMPRESSED), " 0% ");
  EXPECT_FALSE(plain.is_compressed);
  const ListingRow& packed = compressed_row(1000, 250, FILE_BITS);
  // 250 of 1000 bytes remain, so 75% is saved. An empty file below gives 0% and not a division by
  // zero.
  EXPECT_EQ(slot(packed, COMPRESSED), "75% ");
  EXPECT_TRUE(packed.is_compressed);
  EXPECT_EQ(packed.compressed_size, 250u);
  EXPECT_EQ(slot(compressed_row(0, 0, FILE_BITS), COMPRESSED), " 0% ");
  EXPECT_EQ(slot(compressed_row(100, 4096, FILE_BITS), COMPRESSED), " 0% ")
      << "more allocated than the size saves nothing";
  EXPECT_EQ(g_listing_totals.compressed_bytes, 1000u + 250u + 0u + 4096u);
  // Four rows add their bytes, but the one without attributes is not counted as a compressed file.
  EXPECT_EQ(g_listing_totals.compressed_files, 3u);
}

TEST_F(CompressionColumnTest, BytesUseTheSizeColumnAndItsTotal) {
  g_settings.compression_display = 2;
  const ListingRow& plain = compressed_row(1000, 1000, SIZE_NO_ATTRIBUTES);
  EXPECT_EQ(slot(plain, COMPRESSED), std::string(14, ' ')) << "not compressed: empty column";
  const ListingRow& packed = compressed_row(1000, 250, FILE_BITS);
  EXPECT_EQ(slot(packed, COMPRESSED), "          250 ");
  EXPECT_EQ(packed.size, 0u) << "the compressed column leaves the row's size alone";
  EXPECT_EQ(packed.compressed_size, 250u);
  // The uncompressed row adds its 1000 bytes although its column is blank.
  EXPECT_EQ(g_listing_totals.compressed_bytes, 1250u);
  EXPECT_EQ(g_listing_totals.compressed_files, 1u);
  EXPECT_EQ(widest_size_text(), 0) << "only the size column sets the widest size";
}

TEST_F(CompressionColumnTest, NoneEmitsNothing) {
  g_settings.compression_display = 0;
  const ListingRow& row = compressed_row(1000, 250, FILE_BITS);
  EXPECT_EQ(slot_length(&row, COMPRESSED), 0);
  // With the display off nothing is added to the totals, unlike a hidden size column, which still
  // counts its sizes.
  EXPECT_EQ(g_listing_totals.compressed_bytes, 0u);
}

}  // namespace

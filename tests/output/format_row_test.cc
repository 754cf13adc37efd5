/*
 * Checks how a collected listing row is turned into text, with and without an output format. Each
 * test stores a row through emit_field, then renders it: select_row_parts picks the pieces of the
 * row and format_row writes them to a sink, guided by the format, the column widths and
 * g_settings. Some settings act while the row is being stored and others only while it is printed,
 * so the order of setting, adding and rendering matters.
 */
#include "output/format_row.h"

#include <gtest/gtest.h>

#include <string>

#include "cmdline/settings.h"
#include "output/listing_rows.h"
#include "output/print_row.h"
#include "row_store_fixture.h"

namespace {

// Rows built the way the walker builds them: a write time, a size, the short-name column, the
// path and the name, then the row end.
class FormatRowTest : public RowStoreTest {
 protected:
  // The fields carry their own separators, such as the blank after the time and the one after the
  // size, and rendering reproduces them. The newline closes the row, which is then the last one in
  // the store. The short-name column is 13 blanks wide only if show_short_names is already set
  // when the row is added.
  const ListingRow* add_row(const char* path, const char* name, const char* hex = nullptr) {
    emit_field(NO_SLOT, "%s", "");
    emit_field(WRITE_STAMP, "%s", "");
    emit_field(WRITE_YEAR, "%s", "2024");
    emit_field(NO_SLOT, "%s", "-");
    emit_field(WRITE_MONTH, "%s", "01");
    emit_field(NO_SLOT, "%s", "-");
    emit_field(WRITE_DAY, "%s", "02");
    emit_field(NO_SLOT, "%s", " ");
    emit_field(WRITE_TIME, "%s ", "10:30");
    emit_field(SIZE, "%*s ", 8, "1,234");
    if (hex) emit_field(HEX_NAME, "%s ", hex);
    emit_field(SHORT_NAME, "%-*s", g_settings.show_short_names ? 13 : 0, "");
    emit_field(PATH, "%s", path);
    emit_field(NAME, "%s", name);
    emit_field(NO_SLOT, "\n");
    return &listing_rows()[listing_row_count() - 1];
  }

  // Sends the row through a temporary file because the sink writes to a stream. The sink's
  // character count sizes the string, and the text is then cut to what could be read back. Zero
  // widths leave nothing to pad.
  std::string render(const ListingRow* row, const char* format, RowWidths widths = {0, 0, 0, 0}) {
    std::FILE* out = std::tmpfile();
    TextSink sink = {out, 0};
    RowParts parts;
    select_row_parts(row, &parts);
    format_row(&sink, row, parts, widths, format);
    std::string text(sink.count, '\0');
    std::rewind(out);
    size_t got = std::fread(text.data(), 1, text.size(), out);
    std::fclose(out);
    text.resize(got);
    return text;
  }
};

// The extension is printed with its dot, which counts towards the precision: ".3E" gives ".tx". In
// "TYW-TMW" the dash is a prefix without a width, so it leaves no trace and the result is
// "202401".
TEST_F(FormatRowTest, FormatElementsPrintTheirFields) {
  const ListingRow* row = add_row("dir/", "report.txt");
  struct {
    const char* format;
    const char* expected;
  } cases[] = {
      {"DSNE", "2024-01-02 10:30    1,234 report.txt"},
      {"\"x:\"N", "x:report"},
      {"-10N|", "report    |"},
      {"10N|", "    report|"},
      {".3E", ".tx"},
      {".2F", "re"},
      {"X", "X"},
      {"5X", "X"},
      {"TYW-TMW", "202401"},
      {"TYW\"-\"TMW\"-\"TDW", "2024-01-02"},
      {"TTW", "10:30 "},
      {"P|F", "dir/|report.txt"},
      {"O|MC|+", "||"},  // fields that were not collected print nothing
      {"N\"open", "reportopen"},
      {"N-", "report"},  // a prefix at the end prints nothing
      {"TCN", "report"},
  };
  for (const auto& c : cases) EXPECT_EQ(render(row, c.format), c.expected) << c.format;
}

// D stands for whichever stamp the first letter of time_fields_ names. The row holds a write stamp
// only, so 'A' prints nothing and 'W' prints date and time.
TEST_F(FormatRowTest, FirstTimeFieldChoosesTheStamp) {
  const ListingRow* row = add_row("", "a.c");
  time_fields_[0] = 'A';
  EXPECT_EQ(render(row, "D|"), "|");  // no access time was rendered
  time_fields_[0] = 'W';
  EXPECT_EQ(render(row, "D|"), "2024-01-02 10:30 |");
}

TEST_F(FormatRowTest, NameWithoutDotHasEmptyExtension) {
  const ListingRow* row = add_row("", "Makefile");
  EXPECT_EQ(render(row, "N|E|F"), "Makefile||Makefile");
}

// Justification pads the path on the left to the second width: "src/" has 4 characters and gets 4
// blanks to reach 8. An explicit prefix on P overrides this, so "-6P" gives "src/" and two blanks.
TEST_F(FormatRowTest, LayoutsWithoutAFormat) {
  const ListingRow* row = add_row("src/", "main.cc");
  EXPECT_EQ(render(row, nullptr), "2024-01-02 10:30    1,234 src/main.cc");
  g_settings.bare = true;
  EXPECT_EQ(render(row, nullptr), "src/main.cc");
  g_settings.justify_names = true;
  EXPECT_EQ(render(row, nullptr, {11, 8, 7, 11}), "    src/main.cc");
  g_settings.bare = false;
  EXPECT_EQ(render(row, nullptr, {11, 8, 7, 11}), "2024-01-02 10:30    1,234     src/main.cc");
  EXPECT_EQ(render(row, "P|N", {11, 8, 7, 11}), "    src/|main");
  EXPECT_EQ(render(row, "-6P|N", {11, 8, 7, 11}), "src/  |main");
}

TEST_F(FormatRowTest, HexNamesReplaceTheShortNameColumnUnderJustification) {
  // Must come before add_row, which fixes the width of the short-name column when it stores the
  // field.
  g_settings.show_short_names = true;
  const ListingRow* row = add_row("", "ab", "61.62");
  g_settings.justify_names = true;
  g_settings.show_hex_names = true;
  // The hexadecimal column is padded to three times the widest full width plus one.
  EXPECT_EQ(render(row, nullptr, {2, 0, 2, 2}), "2024-01-02 10:30    1,234  61.62 ab");
  g_settings.show_hex_names = false;
  EXPECT_EQ(render(row, nullptr, {2, 0, 2, 2}), "2024-01-02 10:30    1,234 61.62              ab");
}

// The stored column is "LONGNA~1.TXT" plus one blank to fill 13, and the blank must not appear in
// the bare name. A column holding blanks only counts as having no short name.
TEST_F(FormatRowTest, ShortNameIsTheBareNameUnderX) {
  emit_field(NO_SLOT, "%s", "");
  emit_field(SHORT_NAME, "%-*s", 13, "LONGNA~1.TXT");
  emit_field(PATH, "%s", "");
  emit_field(NAME, "%s", "long name.txt");
  emit_field(NO_SLOT, "\n");
  g_settings.show_short_names = true;
  g_settings.bare = true;
  EXPECT_EQ(render(&listing_rows()[0], nullptr), "LONGNA~1.TXT");
  // A file without a short name keeps its long name.
  const ListingRow* plain = add_row("", "x.c");
  EXPECT_EQ(render(plain, nullptr), "x.c");
}

}  // namespace

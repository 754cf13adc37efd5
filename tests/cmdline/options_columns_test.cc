/*
 * Drives the column, layout, duplicate and colour switches through the real dispatcher and reads
 * the outcome from the global settings. The table rows are run by the shared fixture, which resets
 * the settings before a row, so only words inside one row can influence each other. Refused words
 * run in death tests, where the process must end with code 3 and the exact message. Colour files
 * are tested both through their line parser and by loading one from disk.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "cmdline/option_handlers.h"
#include "cmdline/settings.h"
#include "option_test_support.h"

namespace {

using option_test::OptionTest;

// A lambda without captures converts to the plain function pointer the tables hold. It reads the
// setting when called, after the row's words are dispatched, and the cast lets flags, enums and
// negative numbers share one column type.
#define FIELD(expr) []() -> int64_t { return static_cast<int64_t>(g_settings.expr); }
#define TEXT(name) []() -> const char* { return g_settings.name; }

using ColumnOptions = OptionTest;

// Both bracket styles feed the same text, and later words append to it. Empty brackets must yield
// an empty string rather than null, since EXPECT_STREQ tells the two apart.
TEST_F(ColumnOptions, FormatsAreJoinedWithOneBlank) {
  check_texts({
      {{"/(D S N)", "/{E}"}, TEXT(output_format), "D S N E"},
      {{"/{D}", "/{S}", "/{N}"}, TEXT(output_format), "D S N"},
      {{"/()"}, TEXT(output_format), ""},
  });
}

// The text after /S decides its meaning: nothing or a plain number sets the recursion depth (-1
// without a number), while a letter or "*" concerns the size column and turns it back on after
// /-S. In "/S:K.2:10" the parts are divisor 1024, 2 places and width 10. A cluster size given with
// "?" or a minus sign is stored negative, so 4096 after "?" becomes -4096.
TEST_F(ColumnOptions, SizeChecksumAndCompressionColumns) {
  check_fields({
      {{"/-S"}, FIELD(show_size), 0},
      {{"/-S", "/-s"}, FIELD(show_size), 1},
      {{"/-S", "/S:*"}, FIELD(show_size), 1},
      {{"/S:*"}, FIELD(size_min_width), 1},
      {{"/S:*", "/S*"}, FIELD(size_min_width), 0},
      {{"/-S", "/S:K.2:10"}, FIELD(show_size), 1},
      {{"/S:K.2:10"}, FIELD(size_format), 64},
      {{"/S:K.2:10"}, FIELD(size_divisor), 1024},
      {{"/S:K.2:10"}, FIELD(size_rounding), 1},
      {{"/S:K.2:10"}, FIELD(size_places), 2},
      {{"/S:K.2:10"}, FIELD(size_width), 10},
      {{"/SFK"}, FIELD(size_rounding), 0},
      {{"/S:D1"}, FIELD(size_format), 0},
      {{"/S"}, FIELD(recursion_depth), -1},
      {{"/S:2"}, FIELD(recursion_depth), 2},
      {{"/-C"}, FIELD(thousands_separator), 0},
      {{"/-T"}, FIELD(show_times), 0},
      {{"/SHA:384"}, FIELD(checksums[CHECKSUM_SHA384]), 1},
      {{"/SHA:384", "/sha384"}, FIELD(checksums[CHECKSUM_SHA384]), 0},
      {{"/SHA1"}, FIELD(checksums[CHECKSUM_SHA1]), 1},
      {{"/ShA:256"}, FIELD(checksums[CHECKSUM_SHA256]), 1},
      {{"/SHA512"}, FIELD(checksums[CHECKSUM_SHA512]), 1},
      {{"/SHA224"}, FIELD(checksums[CHECKSUM_SHA224]), 1},
      {{"/3"}, FIELD(checksums[CHECKSUM_CRC32]), 1},
      {{"/3", "/3:x"}, FIELD(checksums[CHECKSUM_CRC32]), 0},
      {{"/5"}, FIELD(checksums[CHECKSUM_MD5]), 1},
      {{"/C"}, FIELD(compression_display), 1},
      {{"/C", "/C"}, FIELD(compression_display), 0},
      {{"/C:B", "/C"}, FIELD(compression_display), 0},
      {{"/C:B"}, FIELD(compression_display), 2},
      {{"/C:p"}, FIELD(compression_display), 1},
      {{"/C:B", "/C:N"}, FIELD(compression_display), 0},
      {{"/G"}, FIELD(cluster_size), -1},
      {{"/G:4096"}, FIELD(cluster_size), 4096},
      {{"/G:?4096"}, FIELD(cluster_size), -4096},
      {{"/G:-512"}, FIELD(cluster_size), -512},
  });
}

// A bare /W or /V toggles the layout, whereas a number sets the columns. "/W=" picks the automatic
// count only when none is set, so the 3 from "/W:3" survives it. After "/W:+" wide_fixed is 0, and
// a following /W or "/W:-3" makes it 1.
TEST_F(ColumnOptions, WideAndVerticalLayouts) {
  check_fields({
      {{"/W"}, FIELD(wide_columns), WIDE_AUTOMATIC},
      {{"/W", "/W"}, FIELD(wide_columns), 0},
      {{"/W:+", "/W"}, FIELD(wide_fixed), 1},
      {{"/W:3"}, FIELD(wide_columns), 3},
      {{"/W:-3"}, FIELD(wide_columns), -3},
      {{"/W:+", "/W:-3"}, FIELD(wide_fixed), 1},
      {{"/W:+"}, FIELD(wide_columns), WIDE_AUTOMATIC},
      {{"/W:+"}, FIELD(wide_fixed), 0},
      {{"/W:+"}, FIELD(wide_console_buffer), 1},
      {{"/W:+5"}, FIELD(wide_columns), 5},
      {{"/W="}, FIELD(wide_full_format), 1},
      {{"/W:="}, FIELD(wide_columns), WIDE_AUTOMATIC},
      {{"/W:3", "/W="}, FIELD(wide_columns), 3},
      {{"/V"}, FIELD(wide_vertical), 1},
      {{"/V"}, FIELD(wide_columns), WIDE_AUTOMATIC},
      {{"/V", "/V"}, FIELD(wide_columns), 0},
      {{"/V:3"}, FIELD(wide_columns), 3},
      {{"/V:3"}, FIELD(wide_vertical), 1},
      {{"/V:0"}, FIELD(wide_vertical), 0},
      {{"/V:-2"}, FIELD(wide_columns), -2},
      {{"/V:+", "/V:-2"}, FIELD(wide_fixed), 1},
      {{"/V:+"}, FIELD(wide_vertical), 0},
      {{"/V:+4"}, FIELD(wide_fixed), 0},
  });
}

// A later /V list replaces the earlier one, and letters keep the case they were typed in. The V
// type may carry a name between colons; the closing colon is optional at the end, as in "V:Open".
TEST_F(ColumnOptions, VersionTypes) {
  check_texts({
      {{"/V:*"}, TEXT(version_types), "CINMLPDTUVFSB"},
      {{"/V:"}, TEXT(version_types), "V"},
      {{"/Vfv"}, TEXT(version_types), "fv"},
      {{"/V:V:Custom:"}, TEXT(version_types), "V:Custom:"},
      {{"/V:V:Open"}, TEXT(version_types), "V:Open"},
      {{"/V:C", "/V:N"}, TEXT(version_types), "N"},
  });
}

// Only the bare /& toggles, going from 8 to -1; naming a kind twice leaves it set. The "@" form
// writes show_links and leaves duplicate_mode at -1, and without a number it keeps a count given
// earlier, so 5 stays 5.
TEST_F(ColumnOptions, Duplicates) {
  check_fields({
      {{"/&"}, FIELD(duplicate_mode), 8},
      {{"/&", "/&"}, FIELD(duplicate_mode), -1},
      {{"/&:N"}, FIELD(duplicate_mode), 7},
      {{"/&:S"}, FIELD(duplicate_mode), 9},
      {{"/&:S", "/&:S"}, FIELD(duplicate_mode), 9},
      {{"/&-S"}, FIELD(duplicate_reverse), 1},
      {{"/&-S"}, FIELD(duplicate_mode), 9},
      {{"/&:3"}, FIELD(duplicate_mode), 0},
      {{"/&:m"}, FIELD(duplicate_mode), 1},
      {{"/&:SHA1"}, FIELD(duplicate_mode), 2},
      {{"/&:sha512"}, FIELD(duplicate_mode), 6},
      {{"/&:-"}, FIELD(duplicate_mode), 8},
      {{"/&:-"}, FIELD(duplicate_reverse), 1},
      {{"/&:@"}, FIELD(show_links), 2},
      {{"/&:@"}, FIELD(duplicate_mode), -1},
      {{"/&:@5"}, FIELD(show_links), 5},
      {{"/&:@5", "/&:@"}, FIELD(show_links), 5},
  });
  // The comparison key is set along with the mode. A checksum choice is written as M followed by
  // its own text, so SHA384 becomes "MSHA384".
  check_texts({
      {{"/&"}, TEXT(duplicate_key), "GNEP"},
      {{"/&:N"}, TEXT(duplicate_key), "GNEP"},
      {{"/&:S"}, TEXT(duplicate_key), "S"},
      {{"/&:C"}, TEXT(duplicate_key), "MC"},
      {{"/&:5"}, TEXT(duplicate_key), "MM"},
      {{"/&:SHA384"}, TEXT(duplicate_key), "MSHA384"},
  });
}

// The two /+D forms share one field but switch off differently. Plain /+D clears a nonzero value,
// so it turns 2 into 0; /+DX clears only its own 2 and raises 1 to 2.
TEST_F(ColumnOptions, Colours) {
  check_fields({
      {{"/D"}, FIELD(color_disabled), 1},
      {{"/D", "/d"}, FIELD(color_disabled), 0},
      {{"/D-"}, FIELD(color_disabled), 0},
      {{"/+"}, FIELD(show_descriptions), 1},
      {{"/+D"}, FIELD(color_display), 1},
      {{"/+D", "/+d"}, FIELD(color_display), 0},
      {{"/+DX"}, FIELD(color_display), 2},
      {{"/+DX", "/+dx"}, FIELD(color_display), 0},
      {{"/+D", "/+DX"}, FIELD(color_display), 2},
      {{"/+DX", "/+D"}, FIELD(color_display), 0},
      {{"/R:*ANSI"}, FIELD(ansi_colors), 1},
      {{"/R*ansi"}, FIELD(ansi_colors), 1},
      {{"/R:?txt:red"}, FIELD(ansi_colors), 0},
      {{"/R?red"}, FIELD(ansi_colors), 0},
      {{"/R:*"}, FIELD(regex_mode), 2},
      {{"/+P"}, FIELD(pause_at_exit), 1},
  });
}

// The keyword matches in any case and may be followed by a blank or an extra S, but an equals sign
// is required. Only the first one splits the line, so "a=b:red" stays whole. The line ending is
// removed, while a blank after the equals sign is kept.
TEST_F(ColumnOptions, ColourFileLines) {
  const struct {
    const char* line;
    const char* definition;  // nullptr: the line is no definition
  } cases[] = {
      {"ColorDir=exe com:bright red\r\n", "exe com:bright red"},
      {"colordir = txt:green\n", " txt:green"},
      {"COLORDIRS=a=b:red", "a=b:red"},
      {"ColorDir exe:red\n", nullptr},
      {"; ColorDir=exe:red\n", nullptr},
      {"Color=exe:red\n", nullptr},
  };
  for (const auto& c : cases) {
    // The parser takes writable text, so the literal is copied first.
    std::string line = c.line;
    const char* got = color_file_definition(line.data());
    if (c.definition)
      EXPECT_STREQ(got, c.definition) << c.line;
    else
      EXPECT_EQ(got, nullptr) << c.line;
  }
}

// There is no check after the dispatch: the test passes by getting past it, since a file that
// can't be opened would end the process.
TEST_F(ColumnOptions, ColourFileIsRead) {
  char name[] = "/tmp/molquen_colors_XXXXXX";
  // mkstemp writes the generated name over the X characters, which is why the name is a local
  // array and not a pointer to a literal.
  int unused = mkstemp(name);
  (void)unused;
  std::FILE* file = std::fopen(name, "w");
  ASSERT_NE(file, nullptr);
  std::fputs("ColorDir=exe:red\n", file);
  // Closing flushes the buffered line to disk before the dispatcher opens the file by name.
  std::fclose(file);
  option_test::dispatch({std::string("/R:") + name});
  std::remove(name);
}

// Most messages repeat the whole word, but the size ones show only the part after "/S:". In
// "/V:V:a:q" the name ends at the second inner colon, so q is read as a type again and refused.
TEST_F(ColumnOptions, Refusals) {
  check_refusals({
      {{"/(D"}, "Illegal argument: /(D\n"},
      {{"/{D)"}, "Illegal argument: /{D)\n"},
      {{"/("}, "Illegal argument: /(\n"},
      {{"/SHA:128"}, "Illegal SHA: /SHA:128\n"},
      {{"/SHA"}, "Illegal SHA: /SHA\n"},
      {{"/S:A.16"}, "Illegal number of places in size A.16\n"},
      {{"/S:D0"}, "Illegal size divisor D0\n"},
      {{"/S:Ax"}, "Illegal size Ax\n"},
      {{"/S:Q"}, "Illegal argument: /S:Q\n"},
      {{"/S:"}, "Illegal argument: /S:\n"},
      {{"/-X"}, "Illegal argument: /-X\n"},
      {{"/C:X"}, "Illegal argument: /C:X\n"},
      {{"/C:"}, "Illegal argument: /C:\n"},
      {{"/G:0"}, "Illegal argument: /G:0\n"},
      {{"/G:?"}, "Illegal argument: /G:?\n"},
      {{"/G:12k"}, "Illegal argument: /G:12k\n"},
      {{"/W:x"}, "Illegal argument: /W:x\n"},
      {{"/W:=x"}, "Illegal argument: /W:=x\n"},
      {{"/W:-"}, "Illegal argument: /W:-\n"},
      {{"/W:3x"}, "Illegal argument: /W:3x\n"},
      {{"/V:3x"}, "Illegal argument: /V:3x\n"},
      {{"/V:Q"}, "Illegal version type Q in /V:Q\n"},
      {{"/V:V:a:q"}, "Illegal version type q in /V:V:a:q\n"},
      {{"/&-:S"}, "Illegal argument: /&-:S\n"},
      {{"/&:@x"}, "Illegal argument: /&:@x\n"},
      {{"/&:Q"}, "Illegal argument: /&:Q\n"},
      {{"/+Q"}, "Illegal argument: /+Q\n"},
      {{"/D-x"}, "Illegal argument: /D-x\n"},
      {{"/R:"}, "Need color file: /R:\n"},
  });
}

// The message serves directly as a regular expression here, so it may match anywhere in the output
// and its dots match any character.
TEST_F(ColumnOptions, MissingColourFileIsFatal) {
  EXPECT_EXIT(option_test::dispatch({"/R:/nonexistent/colors.txt"}), ::testing::ExitedWithCode(3),
              "Error opening color file /nonexistent/colors.txt\n");
}

}  // namespace

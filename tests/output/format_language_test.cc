/*
 * Exercises the reader of output format strings, which takes a format apart one element at a time
 * from the front. Each parse_format_element call describes the element at the given position, and
 * its length tells the caller how far to advance, so a whole format is walked by adding lengths up
 * to its end. A malformed element carries an error: check_output_format returns it together with
 * the element, and format_error_message builds the text from that element alone. The characters
 * before a field letter are only measured while parsing; read_format_prefix turns them into
 * alignment, width and precision.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "output/listing_rows.h"
#include "output/output_format.h"

namespace {

// One format and the description expected for its first element; whatever follows that element
// must not influence it.
struct ElementCase {
  const char* format;
  FormatElementKind kind;
  // The -1 in rows of other kinds is a filler that is not compared.
  int slot;  // FORMAT_SLOT only
  // Counts the prefix as well as the field letters: "-20N" has length 4, of which 3 are prefix.
  size_t length;
  size_t prefix_length;
};

// Letters are accepted in either case. Names of several letters end where the field is complete,
// so "MSHA1N" has length 5 and leaves the N to the next element, and "12F SD" stops after the F
// with length 3.
TEST(FormatLanguage, EachFieldLetterSelectsItsSlot) {
  const ElementCase cases[] = {
      {"P", FORMAT_PATH, -1, 1, 0},
      {"n", FORMAT_NAME_ROOT, -1, 1, 0},
      {"F", FORMAT_FULL_NAME, -1, 1, 0},
      {"D", FORMAT_FIRST_STAMP, -1, 1, 0},
      {"E", FORMAT_SLOT, EXTENSION, 1, 0},
      {"o", FORMAT_SLOT, OWNER, 1, 0},
      {"C", FORMAT_SLOT, COMPRESSED, 1, 0},
      {"S", FORMAT_SLOT, SIZE, 1, 0},
      {"B", FORMAT_SLOT, ATTRIBUTES, 1, 0},
      {"@", FORMAT_SLOT, LINKS, 1, 0},
      {"V", FORMAT_SLOT, VERSION, 1, 0},
      {"W", FORMAT_SLOT, NAME_WIDTH, 1, 0},
      {"H", FORMAT_SLOT, HEX_NAME, 1, 0},
      {"I", FORMAT_SLOT, UNIQUE_ID, 1, 0},
      {"L", FORMAT_SLOT, JUNCTION_TARGET, 1, 0},
      {"j", FORMAT_SLOT, JUNCTION_TARGET, 1, 0},
      {"_", FORMAT_SLOT, FRAGMENTS, 1, 0},
      {";", FORMAT_SLOT, COLOR_CODE, 1, 0},
      {"+", FORMAT_SLOT, DESCRIPTION, 1, 0},
      {"TW", FORMAT_SLOT, WRITE_STAMP, 2, 0},
      {"ta", FORMAT_SLOT, ACCESS_STAMP, 2, 0},
      {"TC", FORMAT_SLOT, CREATION_STAMP, 2, 0},
      {"TYW", FORMAT_SLOT, WRITE_YEAR, 3, 0},
      {"tmc", FORMAT_SLOT, CREATION_MONTH, 3, 0},
      {"TDA", FORMAT_SLOT, ACCESS_DAY, 3, 0},
      {"TTW", FORMAT_SLOT, WRITE_TIME, 3, 0},
      {"MC", FORMAT_SLOT, CRC32, 2, 0},
      {"mm", FORMAT_SLOT, MD5, 2, 0},
      {"MSHA1N", FORMAT_SLOT, SHA1, 5, 0},
      {"MSHA224", FORMAT_SLOT, SHA224, 7, 0},
      {"msha256", FORMAT_SLOT, SHA256, 7, 0},
      {"MSHA384", FORMAT_SLOT, SHA384, 7, 0},
      {"MSHA512", FORMAT_SLOT, SHA512, 7, 0},
      {"-20N", FORMAT_NAME_ROOT, -1, 4, 3},
      {".3E", FORMAT_SLOT, EXTENSION, 3, 2},
      {"12F SD", FORMAT_FULL_NAME, -1, 3, 2},
      {"-TYW", FORMAT_SLOT, WRITE_YEAR, 4, 1},
  };
  for (const ElementCase& c : cases) {
    FormatElement element;
    parse_format_element(c.format, &element);
    EXPECT_EQ(element.kind, c.kind) << c.format;
    if (c.kind == FORMAT_SLOT) {
      EXPECT_EQ(element.slot, c.slot) << c.format;
    }
    EXPECT_EQ(element.length, c.length) << c.format;
    EXPECT_EQ(element.prefix_length, c.prefix_length) << c.format;
    EXPECT_EQ(element.error, FORMAT_OK) << c.format;
  }
}

// The text that prints and the number of format characters used up differ: quotes and a dropped
// prefix count in the length but not in the text, so -"q" uses 4 characters to print one.
struct LiteralCase {
  const char* format;
  const char* text;
  size_t length;
};

TEST(FormatLanguage, LiteralsAndPlainCharactersPrintAsWritten) {
  const LiteralCase cases[] = {
      {"\"a b\"N", "a b", 5},                         // the element ends at the closing quote
      {"\"\"", "", 2},        {"\"open", "open", 5},  // no closing quote: runs to the end, never
                                                      // past it
      {"\"", "", 1},          {"X", "X", 1},         {"x", "x", 1},
      {"5X", "X", 2},  // the prefix of a plain character is dropped
      {" ", " ", 1},          {"-\"q\"", "q", 4},
  };
  for (const LiteralCase& c : cases) {
    FormatElement element;
    parse_format_element(c.format, &element);
    // A fatal check, because the literal pointer and its length are read next and mean something
    // for a literal only.
    ASSERT_EQ(element.kind, FORMAT_LITERAL) << c.format;
    EXPECT_EQ(std::string(element.literal, element.literal_length), c.text) << c.format;
    EXPECT_EQ(element.length, c.length) << c.format;
    // Zero even where a prefix was written, as in "5X": the length covers it, but no width is left
    // to apply.
    EXPECT_EQ(element.prefix_length, 0u) << c.format;
  }
}

// A dash after a complete time piece belongs to the next element. "TYW-TMW" splits into "TYW" and
// "-TMW", the second with length 4 and prefix length 1, so printing a dash between the pieces
// takes a quoted literal.
TEST(FormatLanguage, DashBetweenTimePiecesIsAPrefix) {
  const char* format = "TYW-TMW";
  FormatElement element;
  parse_format_element(format, &element);
  EXPECT_EQ(element.slot, WRITE_YEAR);
  parse_format_element(format + element.length, &element);
  EXPECT_EQ(element.slot, WRITE_MONTH);
  EXPECT_EQ(element.prefix_length, 1u);
  EXPECT_EQ(element.length, 4u);
}

// The message quotes the format from the start of the bad element to the end of the string, not
// just the wrong letter: "N TYQ-E" reports "TYQ-E".
struct ErrorCase {
  const char* format;
  FormatError error;
  const char* message;
};

// The elements before the bad one are skipped, and the same element that the check filled in is
// handed on to make the message. An unknown SHA name is worded as a sort order error, while a
// wrong letter after M is worded as an output format error.
TEST(FormatLanguage, MalformedElementsGiveTheirMessages) {
  const ErrorCase cases[] = {
      {"NMX", FORMAT_BAD_CHECKSUM_LETTER,
       "The output format specifies an illegal checksum field: /O:MX\n"},
      {"M", FORMAT_BAD_CHECKSUM_LETTER,
       "The output format specifies an illegal checksum field: /O:M\n"},
      {"SMSHA2 N", FORMAT_BAD_SHA_NAME,
       "The sort order specifies an illegal checksum field: /O:MSHA2 N\n"},
      {"MS", FORMAT_BAD_SHA_NAME, "The sort order specifies an illegal checksum field: /O:MS\n"},
      {"TX", FORMAT_BAD_TIME_FIELD, "The output format specifies an illegal time field /(TX)\n"},
      {"N TYQ-E", FORMAT_BAD_TIME_FIELD,
       "The output format specifies an illegal time field /(TYQ-E)\n"},
      {"T", FORMAT_BAD_TIME_FIELD, "The output format specifies an illegal time field /(T)\n"},
      {"TM", FORMAT_BAD_TIME_FIELD, "The output format specifies an illegal time field /(TM)\n"},
  };
  for (const ErrorCase& c : cases) {
    FormatElement element;
    ASSERT_EQ(check_output_format(c.format, &element), c.error) << c.format;
    char message[200];
    format_error_message(&element, message, sizeof message);
    EXPECT_STREQ(message, c.message) << c.format;
  }
  FormatElement element;
  // The quoted "MX" is literal text, so it passes here although a bare MX is rejected.
  EXPECT_EQ(check_output_format("12F SD + \"MX\" TYW-TMW MSHA512", &element), FORMAT_OK);
}

// Walks incomplete and malformed formats as a caller would. Each element must use up at least one
// character, or such a loop would never finish, and must not reach past the terminating zero, or
// the next call would read outside the string. The lengths therefore add up to exactly the length
// of the format, even for elements in error.
TEST(FormatLanguage, ElementsCoverTheFormatExactly) {
  const char* formats[] = {"-",  "12",  "1.2.3",   "\"",   "M",      "MS",  "MSH",  "T",
                           "TY", "TYX", "-5\"abc", "P\"N", "...---", "9MX", "TMTMW"};
  for (const char* format : formats) {
    size_t total = std::strlen(format);
    size_t at = 0;
    while (at < total) {
      FormatElement element;
      parse_format_element(format + at, &element);
      ASSERT_GE(element.length, 1u) << format;
      ASSERT_LE(at + element.length, total) << format;
      at += element.length;
    }
  }
}

// Reading stops at the first character that no longer fits: "5-3" gives width 5 and "1.2.3" gives
// width 1, precision 2. A zero or a dash in front of the width is taken as a flag, so "0-7.2" is
// left aligned with width 7. Precision -1 means none was given, whereas a lone "." means precision
// 0. Oversized widths are cut to MAX_FORMAT_WIDTH.
TEST(FormatLanguage, PrefixReadsAsAPrintfConversion) {
  struct {
    const char* prefix;
    bool left;
    int width;
    int precision;
  } cases[] = {
      {"-20", true, 20, -1},
      {".5", false, 0, 5},
      {"12", false, 12, -1},
      {"5-3", false, 5, -1},
      {".", false, 0, 0},
      {"0-7.2", true, 7, 2},
      {"99999999", false, MAX_FORMAT_WIDTH, -1},
      {"1.2.3", false, 1, 2},
  };
  for (const auto& c : cases) {
    FormatPrefix prefix = read_format_prefix(c.prefix, std::strlen(c.prefix));
    EXPECT_EQ(prefix.left, c.left) << c.prefix;
    EXPECT_EQ(prefix.width, c.width) << c.prefix;
    EXPECT_EQ(prefix.precision, c.precision) << c.prefix;
  }
}

}  // namespace

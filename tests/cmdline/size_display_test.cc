/*
 * Feeds size format values to parse_size_value and checks the SizeDisplay fields they fill, then
 * tries parse_size_display with a single key and the unit divisors directly. The parser updates a
 * SizeDisplay in place, so most cases start from a fresh copy of the defaults, while one test
 * reuses the same object to show what is carried over.
 */
#include "cmdline/size_display.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

// show starts as false, so finding it true after a match proves that the parser set it.
const SizeDisplay DEFAULTS = {0, 1, 0, 0, SIZE_CEILING, false};

struct SizeCase {
  const char* value;
  int format;
  int places;
  int width;
  int64_t divisor;
  int rounding;
};

// An uppercase unit counts in powers of 1024 and a lowercase one in powers of 1000; units too
// large for 64 bits, Z and y, are held at INT64_MAX. K rounds and B takes the ceiling unless a
// leading F, C or R says otherwise. D1 keeps format 0, since dividing by 1 changes nothing. The A
// forms add up: a is 1, A is 3, a dot adds 8, S adds 16 and E adds 32, so EA is 35.
TEST(SizeDisplay, FormsFillTheirFields) {
  const int64_t KB = 1024;
  const SizeCase cases[] = {
      {"K.2:10", SIZE_DIVIDED, 2, 10, KB, SIZE_ROUNDED},
      {"FK", SIZE_DIVIDED, 1, 0, KB, SIZE_FLOOR},
      {"cK", SIZE_DIVIDED, 1, 0, KB, SIZE_CEILING},
      {"k", SIZE_DIVIDED, 1, 0, 1000, SIZE_ROUNDED},
      {"E", SIZE_DIVIDED, 1, 0, int64_t{1} << 60, SIZE_ROUNDED},
      {"e", SIZE_DIVIDED, 1, 0, 1000000000000000000, SIZE_ROUNDED},
      {"Z", SIZE_DIVIDED, 1, 0, INT64_MAX, SIZE_ROUNDED},
      {"y", SIZE_DIVIDED, 1, 0, INT64_MAX, SIZE_ROUNDED},
      {"B", SIZE_DIVIDED, 1, 0, 512, SIZE_CEILING},
      {"b", SIZE_DIVIDED, 1, 0, 256, SIZE_CEILING},
      {"RB", SIZE_DIVIDED, 1, 0, 512, SIZE_ROUNDED},
      {"w", SIZE_DIVIDED, 1, 0, 2, SIZE_CEILING},
      {"fd1000:8", SIZE_DIVIDED, 1, 8, 1000, SIZE_FLOOR},
      {"D.3:1000:12", SIZE_DIVIDED, 3, 12, 1000, SIZE_CEILING},
      {"D1", 0, 1, 0, 1, SIZE_CEILING},
      {"F", 0, 1, 0, 0, SIZE_CEILING},
      {"f.2", 0, 2, 0, 0, SIZE_CEILING},
      {"F10", 0, 1, 10, 0, SIZE_CEILING},
      {"F:7", 0, 1, 7, 0, SIZE_CEILING},
      {"I", 5, 1, 0, 0, SIZE_CEILING},
      {"i.0", 5, 0, 0, 0, SIZE_CEILING},
      {".A", 11, 1, 0, 0, SIZE_CEILING},
      {".a:6", 9, 1, 6, 0, SIZE_CEILING},
      {"A.15", 3, 15, 0, 0, SIZE_CEILING},
      {"a", 1, 1, 0, 0, SIZE_CEILING},
      {"EA", 35, 1, 0, 0, SIZE_CEILING},
      {"ea", 33, 1, 0, 0, SIZE_CEILING},
      {"SA", 19, 1, 0, 0, SIZE_CEILING},
      {"sa", 17, 1, 0, 0, SIZE_CEILING},
      {"A99999999999999999999", 3, 1, INT_MAX, 0, SIZE_CEILING},
  };
  for (const SizeCase& c : cases) {
    SizeDisplay display = DEFAULTS;
    ASSERT_EQ(parse_size_value(c.value, &display), SIZE_DISPLAY_MATCHED) << c.value;
    EXPECT_EQ(display.format, c.format) << c.value;
    EXPECT_EQ(display.places, c.places) << c.value;
    EXPECT_EQ(display.width, c.width) << c.value;
    EXPECT_EQ(display.divisor, c.divisor) << c.value;
    EXPECT_EQ(display.rounding, c.rounding) << c.value;
    EXPECT_TRUE(display.show) << c.value;
  }
}

// Places may go up to 15, so A.16 is refused, and an overlong number is refused instead of
// wrapping. Places belong before the divisor, which makes D5.2 an error while D.3:1000:12 is
// accepted. A rounding letter without a unit, such as C, is no match at all.
TEST(SizeDisplay, RefusalsLeaveTheFieldsAlone) {
  const struct {
    const char* value;
    SizeDisplayResult result;
  } cases[] = {
      {"A.16", SIZE_DISPLAY_BAD_PLACES}, {"K.99999999999999999999", SIZE_DISPLAY_BAD_PLACES},
      {"D0", SIZE_DISPLAY_BAD_DIVISOR},  {"D", SIZE_DISPLAY_BAD_DIVISOR},
      {"CD:", SIZE_DISPLAY_BAD_DIVISOR}, {"Ab", SIZE_DISPLAY_BAD_SIZE},
      {"Ea", SIZE_DISPLAY_BAD_SIZE},     {"K.", SIZE_DISPLAY_BAD_SIZE},
      {"D5.2", SIZE_DISPLAY_BAD_SIZE},   {"K:10x", SIZE_DISPLAY_BAD_SIZE},
      {"", SIZE_DISPLAY_NO_MATCH},       {"Q", SIZE_DISPLAY_NO_MATCH},
      {"C", SIZE_DISPLAY_NO_MATCH},      {"FF", SIZE_DISPLAY_NO_MATCH},
      {"S", SIZE_DISPLAY_NO_MATCH},      {".", SIZE_DISPLAY_NO_MATCH},
  };
  for (const auto& c : cases) {
    SizeDisplay display = DEFAULTS;
    EXPECT_EQ(parse_size_value(c.value, &display), c.result) << c.value;
    EXPECT_EQ(display.format, DEFAULTS.format) << c.value;
    EXPECT_EQ(display.places, DEFAULTS.places) << c.value;
    EXPECT_EQ(display.divisor, DEFAULTS.divisor) << c.value;
    EXPECT_FALSE(display.show) << c.value;
  }
}

// What a value does not mention keeps the value of an earlier /S: option.
TEST(SizeDisplay, UnmentionedFieldsKeepEarlierValues) {
  SizeDisplay display = DEFAULTS;
  ASSERT_EQ(parse_size_value("K.2:10", &display), SIZE_DISPLAY_MATCHED);
  // A asks just for format 3, so the 2 places and width 10 of the first value remain.
  ASSERT_EQ(parse_size_value("A", &display), SIZE_DISPLAY_MATCHED);
  EXPECT_EQ(display.format, 3);
  EXPECT_EQ(display.places, 2);
  EXPECT_EQ(display.width, 10);
}

// The third argument turns on comparison without regard to case, and 35 is the format stored on a
// match. An unknown unit letter has the divisor 0.
TEST(SizeDisplay, OneKeyIsAPrefixComparedAsAsked) {
  SizeDisplay display = DEFAULTS;
  EXPECT_EQ(parse_size_display("ea", "EA", false, 35, &display), SIZE_DISPLAY_NO_MATCH);
  EXPECT_EQ(parse_size_display("ea", "EA", true, 35, &display), SIZE_DISPLAY_MATCHED);
  EXPECT_EQ(display.format, 35);
  EXPECT_EQ(size_unit_divisor('M'), 1024 * 1024);
  EXPECT_EQ(size_unit_divisor('m'), 1000000);
  EXPECT_EQ(size_unit_divisor('Q'), 0);
}

}  // namespace

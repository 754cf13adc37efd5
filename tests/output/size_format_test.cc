#include "output/size_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cmdline/settings.h"
#include "platform/locale.h"

namespace {

constexpr uint64_t MAX64 = UINT64_MAX;
constexpr int64_t KB = 1024;
constexpr int64_t EB = int64_t{1} << 60;
constexpr int64_t BEYOND = INT64_MAX;  // how the /S: parser holds Z, Y, z and y

constexpr SizeForm FULL = {0, 1, 0, SIZE_CEILING, true};
constexpr SizeForm FULL_PLAIN = {0, 1, 0, SIZE_CEILING, false};
constexpr SizeForm A = {SIZE_ABBREVIATED | SIZE_BASE_TWO, 1, 0, SIZE_CEILING, true};
constexpr SizeForm a = {SIZE_ABBREVIATED, 1, 0, SIZE_CEILING, true};
constexpr SizeForm INDEX_A = {11, 1, 0, SIZE_CEILING, true};
constexpr SizeForm INDEX_a = {9, 1, 0, SIZE_CEILING, true};
constexpr SizeForm I = {5, 1, 0, SIZE_CEILING, true};

constexpr SizeForm exponent(int format, int places) {
  return {format, places, 0, 0, true};
}
constexpr SizeForm divided(int64_t divisor, int rounding, bool separators = true) {
  return {SIZE_DIVIDED, 1, divisor, rounding, separators};
}

struct SizeCase {
  SizeForm form;
  uint64_t value;
  const char* expected;
};

std::string render(const SizeForm& form, uint64_t value, size_t capacity = 80) {
  char buffer[80];
  size_t length = format_size_as(form, buffer, capacity, value);
  EXPECT_EQ(length, std::strlen(buffer));
  return buffer;
}

class SizeFormatTest : public testing::Test {
 protected:
  // The C locale groups by threes with "," and uses "." before decimals.
  static void SetUpTestSuite() {
    setenv("LC_ALL", "C", 1);
    load_user_locale();
  }
};

TEST_F(SizeFormatTest, EveryFormRendersItsText) {
  const SizeCase cases[] = {
      // full
      {FULL, 0, "0"},
      {FULL, 999, "999"},
      {FULL, 1536, "1,536"},
      {FULL, 1234567, "1,234,567"},
      {FULL, MAX64, "18,446,744,073,709,551,615"},
      {FULL_PLAIN, 1234567, "1234567"},
      // abbreviated: the unit grows only when the quotient passes the base
      {A, 0, "0B"},
      {A, 999, "999B"},
      {A, 1023, "1023B"},
      {A, 1024, "1KB"},
      {A, 1536, "2KB"},
      {A, 1048576, "1024KB"},
      {A, 1024 * 1025, "1MB"},
      {A, MAX64, "16EB"},
      {a, 999, "999B"},
      {a, 1536, "2kB"},
      {a, MAX64, "18eB"},
      // unit index
      {INDEX_A, 0, "0:0"},
      {INDEX_A, 1536, "2:1"},
      {INDEX_A, MAX64, "16:6"},
      {INDEX_a, 1536, "2:1"},
      {INDEX_a, 2500000, "3:2"},
      // scientific and engineering (the exponent is padded to two places)
      {exponent(19, 1), 12345, "1.5E13"},
      {exponent(17, 1), 12345, "1.2e4 "},
      {exponent(35, 1), 12345, " 12.1E10"},
      {exponent(33, 1), 12345, " 12.3e3 "},
      {exponent(17, 1), 99999, "1.0e5 "},
      {exponent(17, 0), 99999, "1e5 "},
      {exponent(17, 0), 12345, "1e4 "},
      {exponent(19, 3), 1536, "1.500E10"},
      {exponent(17, 1), 0, "0.0e0 "},
      {exponent(19, 1), MAX64, "2.0E63"},
      {exponent(17, 1), MAX64, "1.8e19"},
      {exponent(35, 1), MAX64, " 16.0E60"},
      {exponent(33, 1), MAX64, " 18.4e18"},
      // the byte-size text
      {I, 0, "0 bytes"},
      {I, 1023, "1023 bytes"},
      {I, 1536, "1.50 KB"},
      {I, 12345, "12.0 KB"},
      {I, 1048575, "1023 KB"},
      {I, MAX64, "15.9 EB"},
      // divided, with the three roundings
      {divided(KB, SIZE_ROUNDED), 1536, "2K"},
      {divided(KB, SIZE_FLOOR), 1536, "1K"},
      {divided(KB, SIZE_CEILING), 1536, "2K"},
      {divided(KB, SIZE_CEILING), 1024, "1K"},
      {divided(512, SIZE_CEILING), 1, "1B"},
      {divided(512, SIZE_CEILING), 0, "0B"},
      {divided(256, SIZE_CEILING), 1536, "6b"},
      {divided(2, SIZE_CEILING), 3, "2W"},
      {divided(1000, SIZE_FLOOR), 1234567, "1,234k"},
      {divided(1000000, SIZE_ROUNDED), 1500000, "2m"},
      {divided(7, SIZE_CEILING), 100, "15/"},
      {divided(1, SIZE_CEILING), 1536, "1,536"},
      {divided(KB, SIZE_FLOOR), MAX64, "18,014,398,509,481,983K"},
      {divided(KB, SIZE_FLOOR, false), MAX64, "18014398509481983K"},
      // no 64-bit overflow in the rounding sums
      {divided(EB, SIZE_ROUNDED), MAX64, "16E"},
      {divided(EB, SIZE_CEILING), MAX64, "16E"},
      {divided(1000000000000000000, SIZE_ROUNDED), MAX64, "18e"},
      {divided(KB, SIZE_CEILING), MAX64, "18,014,398,509,481,984K"},
      // the units beyond 64 bits: every size is below one unit
      {divided(BEYOND, SIZE_ROUNDED), MAX64, "0/"},
      {divided(BEYOND, SIZE_FLOOR), MAX64, "0/"},
      {divided(BEYOND, SIZE_CEILING), MAX64, "1/"},
      {divided(BEYOND, SIZE_CEILING), 1, "1/"},
      {divided(BEYOND, SIZE_CEILING), 0, "0/"},
  };
  for (const SizeCase& c : cases)
    EXPECT_EQ(render(c.form, c.value), c.expected)
        << "format " << c.form.format << " places " << c.form.places << " divisor "
        << c.form.divisor << " rounding " << c.form.rounding << " value " << c.value;
}

TEST_F(SizeFormatTest, TextIsCutToTheBuffer) {
  char buffer[8] = "xxxxxxx";
  EXPECT_EQ(format_size_as(FULL, buffer, 0, 1536), 0u);
  EXPECT_STREQ(buffer, "xxxxxxx");
  EXPECT_EQ(render(FULL, 1234567, 1), "");
  EXPECT_EQ(render(FULL, 1234567, 4), "1,2");
  EXPECT_EQ(render(exponent(35, 15), MAX64, 6), " 16.0");
  // The unit letter needs room for itself and the terminator.
  EXPECT_EQ(render(divided(KB, SIZE_FLOOR), 1536, 3), "1K");
  EXPECT_EQ(render(divided(KB, SIZE_FLOOR), 1536, 2), "1");
  // Without room for the system's text, base-2 abbreviation stands in.
  EXPECT_EQ(render(I, 1536, 5), "2KB");
}

TEST_F(SizeFormatTest, GroupedDigitsFollowTheLocale) {
  char buffer[40];
  EXPECT_EQ(format_grouped(buffer, sizeof buffer, 0), 1u);
  EXPECT_STREQ(buffer, "0");
  format_grouped(buffer, sizeof buffer, 1000);
  EXPECT_STREQ(buffer, "1,000");
  format_grouped(buffer, sizeof buffer, 100000);
  EXPECT_STREQ(buffer, "100,000");
}

// A separator appears only once a number is longer than the first group, whatever its length.
TEST_F(SizeFormatTest, SeparatorsStartPastTheFirstGroup) {
  const struct {
    uint64_t value;
    const char* text;
  } cases[] = {{9, "9"},
               {999, "999"},
               {1000, "1,000"},
               {65535, "65,535"},
               {999999, "999,999"},
               {1000000, "1,000,000"},
               {UINT64_MAX, "18,446,744,073,709,551,615"}};
  for (const auto& c : cases) {
    char buffer[40];
    EXPECT_EQ(format_grouped(buffer, sizeof buffer, c.value), std::strlen(c.text)) << c.text;
    EXPECT_STREQ(buffer, c.text);
    // The size of a row in the usual form, with and without separators.
    Settings saved = g_settings;
    g_settings.size_format = 0;
    EXPECT_EQ(format_size(buffer, sizeof buffer, c.value), std::strlen(c.text));
    EXPECT_STREQ(buffer, c.text);
    g_settings.thousands_separator = false;
    format_size(buffer, sizeof buffer, c.value);
    EXPECT_EQ(buffer, std::to_string(c.value));
    g_settings = saved;
  }
  // Cut to the buffer like any other text.
  char small[4];
  EXPECT_EQ(format_grouped(small, sizeof small, 99999), 3u);
  EXPECT_STREQ(small, "99,");
  EXPECT_EQ(format_grouped(small, sizeof small, 12), 2u);
  EXPECT_STREQ(small, "12");
}

}  // namespace

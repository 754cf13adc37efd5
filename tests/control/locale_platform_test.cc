// The user's locale read from the environment, with real locales of the system. The German and
// American locales must be installed (Debian: the locales package, with de_DE.UTF-8 and
// en_US.UTF-8 generated); a missing one fails the test unless MOLQUEN_ALLOW_MISSING_LOCALES is
// set, in which case the test is skipped and says so.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cmdline/settings.h"
#include "control/locale_setup.h"
#include "output/listing_rows.h"
#include "output/time_render.h"
#include "platform/errors.h"
#include "platform/locale.h"
#include "platform/time.h"

namespace {

// By the POSIX rules LC_ALL overrides the category variables, and these override LANG. The index
// also selects the entry in had_ and saved_.
const char* const LOCALE_VARIABLES[4] = {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LANG"};

// Starts each test with none of the four variables set, and puts back the environment, the date
// order and the locale state that the tests change.
class UserLocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 4; ++i) {
      const char* value = std::getenv(LOCALE_VARIABLES[i]);
      // An empty variable differs from an unset one, so presence is kept apart from the text. The
      // text is copied because later setenv and unsetenv calls may invalidate the pointer from
      // getenv.
      had_[i] = value != nullptr;
      saved_[i] = value ? value : "";
      unsetenv(LOCALE_VARIABLES[i]);
    }
    saved_order_ = g_settings.date_order;
    // A decimal separator that is not null is taken as the sign that the locale tables were
    // already filled.
    locale_was_set_up_ = g_locale_formats.decimal_separator != nullptr;
  }
  void TearDown() override {
    for (int i = 0; i < 4; ++i) {
      if (had_[i])
        setenv(LOCALE_VARIABLES[i], saved_[i].c_str(), 1);
      else
        unsetenv(LOCALE_VARIABLES[i]);
    }
    // Leave the locale as other tests found it.
    if (locale_was_set_up_)
      set_up_locale();
    else
      release_locale();
    // Reads the environment, so it has to follow the loop that restores the variables.
    load_user_locale();
    // Comes last because set_up_locale writes the date order too.
    g_settings.date_order = saved_order_;
  }

  // The helpers below turn a failure into a marker text, so that a failed call shows up in a
  // comparison instead of leaving an unset buffer to be read.
  static std::string number(const char* digits) {
    char text[128];
    return format_locale_number(digits, text, sizeof text) > 0 ? text : "<failed>";
  }
  static std::string byte_size(uint64_t bytes) {
    char text[64];
    return format_byte_size(bytes, text, sizeof text) ? text : "<failed>";
  }
  static std::string info(uint32_t item) {
    char text[128];
    return locale_info(item, text, sizeof text) > 0 ? text : "<none>";
  }

  bool had_[4];
  std::string saved_[4];
  int saved_order_;
  bool locale_was_set_up_;
};

// Fails loudly when a locale that the test needs is missing, unless the environment allows it.
#define REQUIRE_LOCALE(name)                                                         \
  do {                                                                               \
    setenv("LC_ALL", name, 1);                                                       \
    if (!load_user_locale()) {                                                       \
      if (std::getenv("MOLQUEN_ALLOW_MISSING_LOCALES"))                              \
        GTEST_SKIP() << "locale " name                                               \
                        " is not installed (allowed by "                             \
                        "MOLQUEN_ALLOW_MISSING_LOCALES)";                            \
      FAIL() << "locale " name                                                       \
                " is not installed: install the locales data and generate "          \
                "it with locale-gen (or set MOLQUEN_ALLOW_MISSING_LOCALES to skip)"; \
    }                                                                                \
  } while (0)

// The C locale of the system has no thousands separator, so the expected "1,536.00" shows that the
// loader supplies American English texts for these names itself.
TEST_F(UserLocaleTest, TheCLocaleIsAmericanEnglish) {
  for (const char* name : {"C", "POSIX", "C.UTF-8"}) {
    SCOPED_TRACE(name);
    setenv("LC_ALL", name, 1);
    ASSERT_TRUE(load_user_locale());
    EXPECT_EQ(info(LOCALE_DATE_ORDER), "0");
    EXPECT_EQ(info(LOCALE_DATE_SEPARATOR), "/");
    EXPECT_EQ(info(LOCALE_TIME_SEPARATOR), ":");
    EXPECT_EQ(info(LOCALE_DECIMAL_SEPARATOR), ".");
    EXPECT_EQ(info(LOCALE_THOUSANDS_SEPARATOR), ",");
    EXPECT_EQ(info(LOCALE_GROUPING), "3;0");
    EXPECT_EQ(info(LOCALE_SHORT_DAY_NAME_1), "Mon");
    // Day items run from Monday to Sunday, so offset 6 is Sunday, whereas SystemTime counts its
    // weekdays from Sunday as 0.
    EXPECT_EQ(info(LOCALE_SHORT_DAY_NAME_1 + 6), "Sun");
    EXPECT_EQ(info(LOCALE_DAY_NAME_1 + 2), "Wednesday");
    EXPECT_EQ(number("1536"), "1,536.00");
  }
}

TEST_F(UserLocaleTest, NumbersAreGroupedAndRounded) {
  setenv("LC_ALL", "C", 1);
  ASSERT_TRUE(load_user_locale());
  // The 20-digit row has more digits than a double can hold, so the digits must be handled as
  // text. Rounding may carry through the whole number: 999999.999 gains a digit and a separator.
  // Leading zeros are dropped, and -0.001 loses its sign because it rounds to zero.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"0", "0.00"},
      {"999", "999.00"},
      {"1000", "1,000.00"},
      {"-1234567", "-1,234,567.00"},
      {"0012.345", "12.35"},
      {"9.995", "10.00"},
      {"999999.999", "1,000,000.00"},
      {"18446744073709551615", "18,446,744,073,709,551,615.00"},
      {"-0.001", "0.00"},
      {"1.5", "1.50"},
  };
  for (const auto& c : cases) EXPECT_EQ(number(c.in), c.out) << c.in;
  // Accepted input is an optional minus, at least one digit, and at most one point followed by
  // decimals. Separators, blanks and a leading point are refused.
  for (const char* bad : {"", "-", "abc", "1.2.3", "1,000", " 1", ".5"})
    EXPECT_EQ(number(bad), "<failed>") << bad;
  // The sizing rules: size 0 asks for the length, a short buffer fails.
  EXPECT_EQ(format_locale_number("1536", nullptr, 0), 9);
  // "1,536.00" has 8 characters and needs 9 bytes with its terminator, so this buffer is one byte
  // short.
  char small[8];
  EXPECT_EQ(format_locale_number("1536", small, sizeof small), 0);
  EXPECT_EQ(last_error(), ERROR_INSUFFICIENT_BUFFER);
}

// Integers are grouped as numbers are, without the decimals, in the locale's own separators.
TEST_F(UserLocaleTest, IntegersAreGroupedWithoutDecimals) {
  const struct {
    bool german;
    uint64_t value;
    const char* out;
  } cases[] = {
      {false, 0, "0"},
      {false, 999, "999"},
      {false, 1000, "1,000"},
      {false, 1234567, "1,234,567"},
      {false, UINT64_MAX, "18,446,744,073,709,551,615"},
      {true, 1234567, "1.234.567"},
      {true, 999, "999"},
  };
  // Each locale is loaded once and the rows of the other one are skipped. REQUIRE_LOCALE returns
  // from the test body when a locale is missing, so the checks after the loop are then not reached
  // either. Its do-while form lets it stand as a single statement before the else.
  for (bool german : {false, true}) {
    if (german)
      REQUIRE_LOCALE("de_DE.UTF-8");
    else
      REQUIRE_LOCALE("C");
    for (const auto& c : cases) {
      if (c.german != german) continue;
      char text[64];
      ASSERT_GT(format_locale_integer(c.value, text, sizeof text), 0) << c.value;
      EXPECT_STREQ(text, c.out) << c.value;
    }
  }
  // The loop ends with the German locale loaded, so the C locale is loaded again. "1,536" then
  // needs 6 bytes with its terminator.
  REQUIRE_LOCALE("C");
  EXPECT_EQ(format_locale_integer(1536, nullptr, 0), 6);
  char small[5];
  EXPECT_EQ(format_locale_integer(1536, small, sizeof small), 0);
  EXPECT_EQ(last_error(), ERROR_INSUFFICIENT_BUFFER);
  // A number without a separator answers alike.
  EXPECT_EQ(format_locale_integer(999, nullptr, 0), 4);
  // Passes 3 although the buffer is larger: "999" fits without its terminator, and that must still
  // count as too short.
  EXPECT_EQ(format_locale_integer(999, small, 3), 0);
  EXPECT_EQ(last_error(), ERROR_INSUFFICIENT_BUFFER);
}

TEST_F(UserLocaleTest, ByteSizeTexts) {
  setenv("LC_ALL", "C", 1);
  ASSERT_TRUE(load_user_locale());
  // Sizes show three significant digits and are cut, not rounded: 1048575 bytes are 1023.999 KB
  // and give "1023 KB", and UINT64_MAX gives 15.9 EB instead of 16.0. Below 1024 the plain count
  // is shown without grouping.
  const struct {
    uint64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 bytes"},          {1023, "1023 bytes"},         {1024, "1.00 KB"},
      {1536, "1.50 KB"},       {10 * 1024 + 512, "10.5 KB"}, {1048575, "1023 KB"},
      {1048576, "1.00 MB"},    {123456789, "117 MB"},        {1ULL << 40, "1.00 TB"},
      {UINT64_MAX, "15.9 EB"},
  };
  for (const auto& c : cases) EXPECT_EQ(byte_size(c.bytes), c.text) << c.bytes;
  char small[5];
  EXPECT_FALSE(format_byte_size(1536, small, sizeof small));
}

TEST_F(UserLocaleTest, DatePictures) {
  setenv("LC_ALL", "C", 1);
  ASSERT_TRUE(load_user_locale());
  // The fields are year, month, weekday, day, hour, minute, second and milliseconds, so the 1 is
  // Monday and the 7 is the day of the month.
  SystemTime monday = {2011, 3, 1, 7, 16, 5, 0, 0};
  char text[64];
  ASSERT_GT(format_locale_date(&monday, "dddd, MMMM d, yyyy", text, sizeof text), 0);
  EXPECT_STREQ(text, "Monday, March 7, 2011");
  // Text in single quotes is copied literally, so 'd' prints the letter and not the day.
  ASSERT_GT(format_locale_date(&monday, "ddd dd MMM MM yy 'd'", text, sizeof text), 0);
  EXPECT_STREQ(text, "Mon 07 Mar 03 11 d");
  SystemTime bad = monday;
  // The picture asks only for the weekday, yet the invalid month makes the call fail: the date is
  // checked as a whole.
  bad.month = 13;
  EXPECT_EQ(format_locale_date(&bad, "ddd", text, sizeof text), 0);
  // "Monday" needs 7 bytes, so a size of 4 fails instead of giving a cut name.
  EXPECT_EQ(format_locale_date(&monday, "dddd", text, 4), 0);
}

TEST_F(UserLocaleTest, ThereAreNoShortestDayNames) {
  char text[16];
  // This failure is what makes set_up_locale use the short names as the shortest ones, as the
  // German test below checks.
  EXPECT_EQ(locale_info(LOCALE_SHORTEST_DAY_NAME_1, text, sizeof text), 0);
  EXPECT_EQ(last_error(), ERROR_INVALID_PARAMETER);
}

// The load reports failure, but the queries go on answering with English texts, so callers have
// usable values either way.
TEST_F(UserLocaleTest, AMissingLocaleBehavesAsEnglish) {
  setenv("LC_ALL", "xx_YY.UTF-8", 1);
  EXPECT_FALSE(load_user_locale());
  EXPECT_EQ(info(LOCALE_DECIMAL_SEPARATOR), ".");
  EXPECT_EQ(info(LOCALE_DATE_ORDER), "0");
}

TEST_F(UserLocaleTest, GermanSeparatorsAndNames) {
  REQUIRE_LOCALE("de_DE.UTF-8");
  // REQUIRE_LOCALE has loaded the German locale into the platform layer. This call copies its
  // texts into g_locale_formats, the day name tables and g_settings.date_order.
  set_up_locale();
  EXPECT_EQ(g_settings.date_order, 1);
  EXPECT_STREQ(g_locale_formats.date_separator, ".");
  EXPECT_STREQ(g_locale_formats.time_separator, ":");
  EXPECT_STREQ(g_locale_formats.decimal_separator, ",");
  // Slots run from 1 for Sunday to 7 for Saturday. Slot 0 stands for no known day and gives
  // question marks as wide as the longest name.
  EXPECT_STREQ(day_name(&g_short_day_names, 1), "So");
  EXPECT_STREQ(day_name(&g_short_day_names, 2), "Mo");
  EXPECT_STREQ(day_name(&g_short_day_names, 0), "??");
  EXPECT_EQ(g_shortest_day_names.names, g_short_day_names.names);
  EXPECT_STREQ(day_name(&g_full_day_names, 5), "Donnerstag");
  EXPECT_EQ(g_full_day_names.longest, 10u);
  EXPECT_EQ(number("1536"), "1.536,00");
  EXPECT_EQ(number("1234567"), "1.234.567,00");
  EXPECT_EQ(byte_size(1536), "1,50 KB");
  EXPECT_EQ(info(LOCALE_GROUPING), "3;0");
}

TEST_F(UserLocaleTest, GermanDatesInTheListing) {
  REQUIRE_LOCALE("de_DE.UTF-8");
  set_up_locale();
  // Taken after the setup, so it holds the German date order. Putting it back at the end also
  // removes the pointer to the local array fields.
  Settings saved = g_settings;
  char fields[] = "W";
  g_settings.time_fields = fields;
  // UTC keeps the expected 16:05 independent of the time zone of the machine.
  g_settings.times_in_utc = true;
  g_settings.weekday_style = 3;
  // Drops rows left by earlier tests, so that the last row read below is the one written here.
  release_listing_rows();
  set_direct_mode(false);
  SystemTime when = {2011, 3, 1, 7, 16, 5, 0, 0};
  uint64_t filetime = 0;
  ASSERT_TRUE(system_time_to_filetime(&when, &filetime));
  render_time_fields(0, 0, filetime);
  emit_field(NO_SLOT, "\n");
  // The weekday is padded to the longest full name, "Donnerstag" with 10 letters, and one blank
  // follows: "Montag" therefore has 5 blanks behind it.
  EXPECT_STREQ(listing_rows()[listing_row_count() - 1].text, "07.03.2011 16:05 Montag     ");
  release_listing_rows();
  g_settings = saved;
}

TEST_F(UserLocaleTest, CategoriesComeFromTheirOwnVariables) {
  // Both locales are required first, so that a missing one is reported here and not as a wrong
  // text later. The macro sets LC_ALL, which would hide the other variables and so has to be
  // removed afterwards.
  REQUIRE_LOCALE("en_US.UTF-8");
  REQUIRE_LOCALE("de_DE.UTF-8");
  unsetenv("LC_ALL");
  setenv("LANG", "en_US.UTF-8", 1);
  setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
  ASSERT_TRUE(load_user_locale());
  EXPECT_EQ(info(LOCALE_DATE_ORDER), "0");
  EXPECT_EQ(info(LOCALE_DATE_SEPARATOR), "/");
  EXPECT_EQ(info(LOCALE_DECIMAL_SEPARATOR), ",");
  EXPECT_EQ(number("1536"), "1.536,00");
  // The roles are swapped: dates now follow LC_TIME, and numbers fall back to LANG once LC_NUMERIC
  // is gone.
  setenv("LC_TIME", "de_DE.UTF-8", 1);
  unsetenv("LC_NUMERIC");
  ASSERT_TRUE(load_user_locale());
  EXPECT_EQ(info(LOCALE_DATE_ORDER), "1");
  EXPECT_EQ(info(LOCALE_SHORT_DAY_NAME_1), "Mo");
  EXPECT_EQ(number("1536"), "1,536.00");
}

TEST_F(UserLocaleTest, AmericanEnglish) {
  REQUIRE_LOCALE("en_US.UTF-8");
  EXPECT_EQ(info(LOCALE_DATE_ORDER), "0");
  EXPECT_EQ(info(LOCALE_DATE_SEPARATOR), "/");
  EXPECT_EQ(info(LOCALE_TIME_SEPARATOR), ":");
  EXPECT_EQ(number("1234567"), "1,234,567.00");
  EXPECT_EQ(info(LOCALE_DAY_NAME_1 + 6), "Sunday");
}

}  // namespace

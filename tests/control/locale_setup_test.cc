/*
 * Runs the locale setup on a made-up source of texts, dates and time, so that missing or odd
 * answers can be tried without an installed locale. A test fills a FakeLocale, and set_up
 * publishes it through g_fake and calls set_up_locale_from, which queries the fake functions. The
 * results are then read from g_locale_formats, the day name tables and g_settings.date_order. The
 * source functions take no context argument, so the current table has to be a global. Since the
 * results are global as well, the fixture restores them after each test.
 */
#include "control/locale_setup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "cmdline/settings.h"
#include "platform/locale.h"
#include "platform/time.h"

namespace {

// A locale made of a table of texts; a missing text (nullptr) is one the locale does not give.
struct FakeLocale {
  const char* date_order;
  const char* date_separator;
  const char* time_separator;
  const char* decimal_separator;
  const char* const* short_names;  // Monday to Sunday, or nullptr
  const char* const* shortest_names;
  const char* const* full_names;
};
// Points at a local table of the running test, so it has to be set anew before each setup from the
// fake source.
const FakeLocale* g_fake = nullptr;

const char* const ENGLISH_SHORT[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const ENGLISH_SHORTEST[7] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
const char* const ENGLISH_FULL[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                     "Friday", "Saturday", "Sunday"};
const char* const EMPTY_NAMES[7] = {"", "", "", "", "", "", ""};
// Each name is two letters but four bytes in UTF-8, which tells a character count from a byte
// count.
const char* const UTF8_NAMES[7] = {"пн", "вт", "ср", "чт", "пт", "сб", "вс"};

// Follows the sizing rules of locale_info: size 0 asks for the length with the terminator, so
// "Mon" answers 4. A missing text or a short buffer gives 0 and leaves the buffer untouched. A
// text without characters still counts as given and answers 1.
int give(const char* text, char* buffer, int size) {
  if (!text) return 0;
  int needed = static_cast<int>(std::strlen(text)) + 1;
  if (size == 0) return needed;
  if (size < needed) return 0;
  std::memcpy(buffer, text, static_cast<size_t>(needed));
  return needed;
}

// The lower bound is tested before the subtraction, which would wrap for a smaller unsigned item.
// A null result means either an item outside the seven or a table the locale lacks.
const char* day_text(const char* const* names, uint32_t item, uint32_t first) {
  return names && item >= first && item < first + 7 ? names[item - first] : nullptr;
}

int fake_info(uint32_t item, char* buffer, int size) {
  switch (item) {
    case LOCALE_DATE_ORDER:
      return give(g_fake->date_order, buffer, size);
    case LOCALE_DATE_SEPARATOR:
      return give(g_fake->date_separator, buffer, size);
    case LOCALE_TIME_SEPARATOR:
      return give(g_fake->time_separator, buffer, size);
    case LOCALE_DECIMAL_SEPARATOR:
      return give(g_fake->decimal_separator, buffer, size);
    default:
      break;
  }
  // A null text only means that this table does not answer, so the next one is tried. The last
  // give turns a null into 0, which also covers items that the fake does not know.
  if (const char* t = day_text(g_fake->short_names, item, LOCALE_SHORT_DAY_NAME_1))
    return give(t, buffer, size);
  if (const char* t = day_text(g_fake->shortest_names, item, LOCALE_SHORTEST_DAY_NAME_1))
    return give(t, buffer, size);
  return give(day_text(g_fake->full_names, item, LOCALE_DAY_NAME_1), buffer, size);
}

// Date formatting names a day "<picture>:<day of week>" so the test sees which date landed where.
int fake_date_format(const SystemTime* date, const char* picture, char* buffer, int size) {
  std::string text = std::string(picture) + ":" + std::to_string(date->day_of_week);
  return give(text.c_str(), buffer, size);
}
// The value counts 100-ns ticks since 1601. The day is not next to a Sunday, so the first date
// formatted does not belong in the first slot, and a setup that filled the slots in date order
// would be noticed.
uint64_t fake_now() {
  return 129439875091234567ULL;
}  // 2011-03-07, a Monday
const LocaleSource FAKE_SOURCE = {fake_info, fake_date_format, fake_now};

class LocaleSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_order_ = g_settings.date_order;
    locale_was_set_up_ = g_locale_formats.decimal_separator != nullptr;
  }
  // Leaves the locale as other tests found it.
  void TearDown() override {
    if (locale_was_set_up_)
      set_up_locale();
    else
      release_locale();
    // Follows the setup above because that writes the date order itself.
    g_settings.date_order = saved_order_;
  }
  void set_up(const FakeLocale& fake) {
    g_fake = &fake;
    set_up_locale_from(&FAKE_SOURCE);
  }
  int saved_order_;
  bool locale_was_set_up_;
};

TEST_F(LocaleSetupTest, ReadsTheTextsAndTheDayNamesIntoTheirSlots) {
  const FakeLocale german = {"1", ".", ":", ",", ENGLISH_SHORT, ENGLISH_SHORTEST, ENGLISH_FULL};
  set_up(german);
  EXPECT_EQ(g_locale_formats.date_order, 1);
  EXPECT_EQ(g_settings.date_order, 1);
  EXPECT_STREQ(g_locale_formats.date_separator, ".");
  EXPECT_STREQ(g_locale_formats.time_separator, ":");
  EXPECT_STREQ(g_locale_formats.decimal_separator, ",");
  EXPECT_EQ(g_locale_formats.decimal_separator_length, 1u);
  // The locale lists Monday first and the table Sunday first, so the source's seventh name lands
  // in slot 1 and its first in slot 2.
  EXPECT_STREQ(day_name(&g_short_day_names, 1), "Sun");
  EXPECT_STREQ(day_name(&g_short_day_names, 2), "Mon");
  EXPECT_STREQ(day_name(&g_short_day_names, 7), "Sat");
  EXPECT_STREQ(day_name(&g_short_day_names, 0), "???");
  EXPECT_STREQ(day_name(&g_shortest_day_names, 4), "We");
  EXPECT_EQ(g_shortest_day_names.longest, 2u);
  EXPECT_EQ(g_full_day_names.longest, 9u);
  EXPECT_STREQ(day_name(&g_full_day_names, 0), "?????????");
  EXPECT_EQ(day_names_for_style(1), &g_shortest_day_names);
  EXPECT_EQ(day_names_for_style(3), &g_full_day_names);
  // A style without a table answers null, so callers have to check before they use the names.
  EXPECT_EQ(day_names_for_style(4), nullptr);
}

TEST_F(LocaleSetupTest, MissingTextsTakeTheirDefaults) {
  const FakeLocale none = {nullptr, nullptr, nullptr, nullptr, ENGLISH_SHORT, nullptr, nullptr};
  set_up(none);
  // The failed query stays visible as -1 in the formats, while the settings receive the usable
  // default 2.
  EXPECT_EQ(g_locale_formats.date_order, -1);
  EXPECT_EQ(g_settings.date_order, 2);
  EXPECT_STREQ(g_locale_formats.date_separator, "/");
  EXPECT_STREQ(g_locale_formats.time_separator, ":");
  EXPECT_STREQ(g_locale_formats.decimal_separator, ".");
  EXPECT_EQ(g_locale_formats.decimal_separator_length, 1u);
}

TEST_F(LocaleSetupTest, OnlyOrdersZeroToTwoAreTaken) {
  // The value counts and not the length, so "00002" is 2. The row of twenty nines exceeds 64 bits
  // and must be refused instead of wrapping into the valid range.
  const struct {
    const char* text;
    int order;
  } cases[] = {{"0", 0},   {"2", 2}, {"3", -1},    {"x", -1},
               {"-1", -1}, {"", -1}, {"00002", 2}, {"99999999999999999999", -1}};
  for (const auto& c : cases) {
    const FakeLocale fake = {c.text, "/", ":", ".", ENGLISH_SHORT, nullptr, ENGLISH_FULL};
    set_up(fake);
    EXPECT_EQ(g_locale_formats.date_order, c.order) << c.text;
    EXPECT_EQ(g_settings.date_order, c.order < 0 ? 2 : c.order) << c.text;
  }
}

TEST_F(LocaleSetupTest, WithoutShortestNamesTheShortTableStandsIn) {
  const FakeLocale fake = {"0", "/", ":", ".", ENGLISH_SHORT, nullptr, ENGLISH_FULL};
  set_up(fake);
  // Compares pointers, not texts: both tables share one block, so it must be freed only once.
  EXPECT_EQ(g_shortest_day_names.names, g_short_day_names.names);
  EXPECT_EQ(g_shortest_day_names.longest, 3u);
  EXPECT_STREQ(day_name(&g_shortest_day_names, 2), "Mon");
  release_locale();  // the shared block is released once (checked by the sanitizer build)
  EXPECT_EQ(g_short_day_names.names, nullptr);
}

TEST_F(LocaleSetupTest, WithoutLocaleNamesTheNextSevenDatesAreFormatted) {
  const FakeLocale fake = {"0", "/", ":", ".", nullptr, nullptr, nullptr};
  set_up(fake);
  // Weekday 0 is Sunday and belongs in slot 1. Each text carries the weekday of the date it was
  // made from, so a shifted slot would show a wrong number.
  for (int weekday = 0; weekday < 7; ++weekday) {
    EXPECT_EQ(std::string(day_name(&g_short_day_names, weekday + 1)),
              "ddd:" + std::to_string(weekday));
    EXPECT_EQ(std::string(day_name(&g_full_day_names, weekday + 1)),
              "dddd:" + std::to_string(weekday));
  }
  EXPECT_EQ(g_short_day_names.longest, 5u);
  EXPECT_EQ(g_full_day_names.longest, 6u);
}

TEST_F(LocaleSetupTest, LengthsCountCharactersNotBytes) {
  const FakeLocale fake = {"1", ".", ":", "·", UTF8_NAMES, nullptr, EMPTY_NAMES};
  set_up(fake);
  EXPECT_EQ(g_short_day_names.longest, 2u);
  EXPECT_STREQ(day_name(&g_short_day_names, 0), "??");
  // The middle dot takes two bytes in UTF-8 but counts as one character.
  EXPECT_EQ(g_locale_formats.decimal_separator_length, 1u);
  // A table of empty names has no width: the weekday display that needs it is refused.
  EXPECT_EQ(g_full_day_names.longest, 0u);
  EXPECT_STREQ(day_name(&g_full_day_names, 0), "");
}

TEST_F(LocaleSetupTest, ClearingTheTimeSeparator) {
  const FakeLocale fake = {"0", "/", ":", ".", ENGLISH_SHORT, nullptr, ENGLISH_FULL};
  set_up(fake);
  clear_time_separator();
  EXPECT_STREQ(g_locale_formats.time_separator, "");
}

}  // namespace

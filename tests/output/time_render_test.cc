/*
 * Renders file times into listing rows and compares the text and the slots of its pieces with
 * fixed expectations, then checks the calendar arithmetic underneath. A test picks settings, a
 * locale and a conversion to local time, all global, then renders one row and reads it back from
 * the row store. The locale, the run clock and the time zone rules are fakes, so results do not
 * depend on the machine or the day. Several tests render the same times again after a change,
 * because remembered dates, stamps and time shifts must not leak into a later row. The calendar
 * tests compare every day of a long range with independent rules or with the platform.
 */
#include "output/time_render.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "cmdline/settings.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "control/locale_setup.h"
#include "control/run_clock.h"
#include "output/listing_rows.h"
#include "output/time_calendar.h"
#include "platform/errors.h"
#include "platform/locale.h"
#include "platform/time.h"

namespace {

// A FILETIME counts ticks of 100 nanoseconds, ten million to the second.
constexpr uint64_t SECOND = 10000000ULL;
constexpr uint64_t HOUR = 3600 * SECOND;

// Builds a FILETIME from calendar parts: whole days since 1601-01-01, then the time of day, then
// ticks below the second. A ticks value of 1234567 is the fraction .1234567.
uint64_t at(uint32_t year, uint32_t month, uint32_t day, uint32_t hour = 0, uint32_t minute = 0,
            uint32_t second = 0, uint64_t ticks = 0) {
  return date_to_day(year, month, day) * FILETIME_DAY +
         ((hour * 60ULL + minute) * 60 + second) * SECOND + ticks;
}

// A locale of English texts; the separators can be changed per test.
const char* g_fake_date_separator = "/";
// The locale reads both separators while it is being set up, so a test that changes them releases
// the locale and sets it up again.
const char* g_fake_time_separator = ":";
const char* const SHORT_NAMES[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const FULL_NAMES[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                   "Friday", "Saturday", "Sunday"};

// Answers like the platform's locale query: size 0 asks for the space needed, terminator included,
// and 0 means failure. "Monday" needs 7. An item not handled here has no text, which is how the
// shortest day names come to fall back to the short ones.
int fake_info(uint32_t item, char* buffer, int size) {
  const char* text = nullptr;
  if (item == LOCALE_DATE_ORDER) text = "0";
  if (item == LOCALE_DATE_SEPARATOR) text = g_fake_date_separator;
  if (item == LOCALE_TIME_SEPARATOR) text = g_fake_time_separator;
  if (item == LOCALE_DECIMAL_SEPARATOR) text = ".";
  // The seven day items follow each other from Monday, so the distance from the first one is the
  // index into the names.
  if (item >= LOCALE_SHORT_DAY_NAME_1 && item < LOCALE_SHORT_DAY_NAME_1 + 7)
    text = SHORT_NAMES[item - LOCALE_SHORT_DAY_NAME_1];
  if (item >= LOCALE_DAY_NAME_1 && item < LOCALE_DAY_NAME_1 + 7)
    text = FULL_NAMES[item - LOCALE_DAY_NAME_1];
  if (!text) return 0;
  int needed = static_cast<int>(std::strlen(text)) + 1;
  if (size == 0) return needed;
  // A short buffer fails as a whole; the text is never cut.
  if (size < needed) return 0;
  std::memcpy(buffer, text, static_cast<size_t>(needed));
  return needed;
}
// Reports failure for every date and writes nothing, so no text expected below can come from it.
int no_date_format(const SystemTime*, const char*, char*, int) {
  return 0;
}
// A fixed moment keeps the locale set-up independent of the day the tests run.
uint64_t fixed_now() {
  return at(2011, 3, 7);
}
const LocaleSource FAKE_SOURCE = {fake_info, no_date_format, fixed_now};

// Local time two hours ahead of UTC by the per-date rules.
bool two_hours_ahead(const SystemTime* utc, SystemTime* local) {
  uint64_t t;
  // A time the platform cannot take apart is reported as failed, so the caller has to fall back.
  if (!system_time_to_filetime(utc, &t)) return false;
  return filetime_to_system_time(t + 2 * HOUR, local);
}
// Local time two hours ahead of UTC, and three hours ahead from 2011-03-27 01:30 UTC on: a rule
// change in the middle of an hour.
bool change_at_half_past(const SystemTime* utc, SystemTime* local) {
  uint64_t t;
  if (!system_time_to_filetime(utc, &t)) return false;
  uint64_t change = date_to_day(2011, 3, 27) * FILETIME_DAY + 90 * 60 * 10000000ULL;
  // The very tick of the change belongs to the new rule: 01:29 becomes 03:29, but 01:30 becomes
  // 04:30.
  return filetime_to_system_time(t + (t < change ? 2 : 3) * HOUR, local);
}
bool no_time_zone_rules(const SystemTime*, SystemTime*) {
  // The fallback prints the system's text for the last error, so a known one is left behind.
  set_last_error(ERROR_INVALID_TIME);
  return false;
}

// Replaces the settings, locale, run clock and conversion rules for each test and restores them
// afterwards. By default one field, the write time, is shown in UTC and rows are collected in the
// store instead of being printed.
class TimeRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_settings_ = g_settings;
    g_settings = Settings();
    saved_clock_ = g_run_clock;
    saved_to_local_ = tz_utc_to_local;
    saved_stream_ = g_output.message_stream;
    // Has to be read before the fake locale is set up, which would make the answer yes every time.
    // TearDown uses it to choose between setting the real locale up again and releasing it.
    locale_was_set_up_ = g_locale_formats.decimal_separator != nullptr;
    release_listing_rows();
    set_direct_mode(false);
    set_output_suppressed(false);
    g_fake_date_separator = "/";
    g_fake_time_separator = ":";
    set_up_locale_from(&FAKE_SOURCE);
    std::strcpy(fields_, "W");
    // The settings point into the fixture's own buffer, so copying new letters into fields_
    // changes the field list at once. TearDown restores the settings before that buffer goes away.
    g_settings.time_fields = fields_;
    g_settings.times_in_utc = true;
    // The current offset is one hour while the per-date rules give two, so a shown time tells
    // which of them converted it: 16:05 becomes 17:05 or 18:05.
    g_run_clock = {at(2011, 3, 10, 12), at(2011, 3, 10, 13)};  // one hour east of UTC
    tz_utc_to_local = two_hours_ahead;
  }
  void TearDown() override {
    release_listing_rows();
    // Leave the locale as other tests found it.
    if (locale_was_set_up_)
      set_up_locale();
    else
      release_locale();
    g_settings = saved_settings_;
    g_run_clock = saved_clock_;
    tz_utc_to_local = saved_to_local_;
    // Only a temporary file opened by capture_messages is closed; the saved stream belongs to
    // someone else.
    if (g_output.message_stream != saved_stream_) std::fclose(g_output.message_stream);
    g_output.message_stream = saved_stream_;
  }

  // Renders the time list into one row and returns that row.
  const ListingRow* row_of(uint64_t write, uint64_t access = 0, uint64_t creation = 0) {
    // The parameter order differs: here the write time comes first and the others may be left out,
    // while the renderer takes access, creation, write.
    render_time_fields(access, creation, write);
    // Closes the row, which makes it the last one in the store.
    emit_field(NO_SLOT, "\n");
    return &listing_rows()[listing_row_count() - 1];
  }
  std::string write_field(uint64_t write) { return slot(row_of(write), WRITE_STAMP); }
  static std::string slot(const ListingRow* row, int which) {
    // A slot is a stretch of the row's text with no terminator of its own, so its length has to be
    // applied.
    return std::string(slot_text(row, which), static_cast<size_t>(slot_length(row, which)));
  }
  // Messages printed under /! go into a temporary file.
  void capture_messages() {
    g_settings.show_hidden_errors = true;
    g_output.message_stream = std::tmpfile();
  }
  // Returns everything printed since the capture began, not only the latest message; tests that
  // expect silence compare the text before and after.
  std::string messages() {
    std::string text;
    std::rewind(g_output.message_stream);
    for (int c; (c = std::fgetc(g_output.message_stream)) != EOF;) text += static_cast<char>(c);
    std::fseek(g_output.message_stream, 0, SEEK_END);  // ready for the next message
    return text;
  }

  char fields_[8];
  Settings saved_settings_;
  RunClock saved_clock_;
  TimeZoneConversion saved_to_local_;
  FILE* saved_stream_;
  bool locale_was_set_up_;
};

// One setting change and the text it must give. The lambdas capture nothing, so they convert to
// plain function pointers.
struct FormCase {
  const char* name;
  void (*apply)();
  uint64_t time;
  const char* expected;
};

// Runs every case from the fixture's settings with the single field W, so no field letter appears,
// and restores the settings after each one.
TEST_F(TimeRenderTest, FormsOfOneField) {
  const uint64_t march7 = at(2011, 3, 7, 16, 5, 9, 1234567);
  // March 7 is day 31 + 28 + 7 = 66 of the year, which the ordinal form prints, while days from
  // the year count January 1 as 0 and give 65. Delta days count back from the clock at March 10
  // 12:00: March 7 16:05 lies 2 days 19:55 earlier, March 12 00:00 lies 36 hours ahead and gives
  // -1 12:00. Raw values print as signed numbers, so the largest one shows -1. A Sunday is 0 as a
  // weekday number but 7 in a week date.
  const FormCase cases[] = {
      {"locale order", [] {}, march7, "03/07/2011 16:05 "},
      {"day first", [] { g_settings.date_order = 1; }, march7, "07/03/2011 16:05 "},
      {"year first /T:Y", [] { g_settings.date_order = 2; }, march7, "2011/03/07 16:05 "},
      {"seconds", [] { g_settings.time_accuracy = 1; }, march7, "03/07/2011 16:05:09 "},
      {"fraction", [] { g_settings.time_accuracy = 0; }, at(2011, 3, 7, 12, 34, 56, 1234567),
       "03/07/2011 12:34:56.1234567 "},
      {"raw", [] { g_settings.time_style = 4; }, 129440511091234567ULL, "  129440511091234567 "},
      {"raw of the largest value", [] { g_settings.time_style = 4; }, UINT64_MAX,
       "                  -1 "},
      {"hexadecimal", [] { g_settings.time_style = 5; }, 0xABCULL, "0000000000000ABC "},
      {"hexadecimal of the largest value", [] { g_settings.time_style = 5; }, UINT64_MAX,
       "FFFFFFFFFFFFFFFF "},
      {"ISO calendar", [] { g_settings.time_style = 11; }, march7, "20110307 16:05 "},
      {"ISO calendar with dashes", [] { g_settings.time_style = 10; }, march7, "2011-03-07 16:05 "},
      {"ISO ordinal", [] { g_settings.time_style = 7; }, march7, "2011066 16:05 "},
      {"ISO ordinal with dashes", [] { g_settings.time_style = 6; }, march7, "2011-066 16:05 "},
      {"ISO week", [] { g_settings.time_style = 9; }, at(2010, 1, 3, 8), "2009W537 08:00 "},
      {"ISO week with dashes", [] { g_settings.time_style = 8; }, at(2010, 1, 3, 8),
       "2009-W53-7 08:00 "},
      {"ISO time without separator", [] { g_settings.time_separator_on = false; }, march7,
       "03/07/2011 1605 "},
      {"ISO time without separator, seconds",
       [] {
         g_settings.time_separator_on = false;
         g_settings.time_accuracy = 1;
       },
       march7, "03/07/2011 160509 "},
      {"delta days, past", [] { g_settings.delta_days = 1; }, at(2011, 3, 7, 16, 5),
       "     2 19:55 "},
      {"delta days, earlier today", [] { g_settings.delta_days = 1; }, at(2011, 3, 10, 1),
       "     0 11:00 "},
      {"delta days, future", [] { g_settings.delta_days = 1; }, at(2011, 3, 12, 0),
       "    -1 12:00 "},
      {"delta days, far future", [] { g_settings.delta_days = 1; }, UINT64_MAX, "-21200580 17:36 "},
      {"days from the year", [] { g_settings.delta_days = 2; }, march7, "    65 16:05 "},
      {"raw delta days",
       [] {
         // With the raw style the difference stays in ticks: one hour ahead of the clock is -3600
         // times ten million.
         g_settings.delta_days = 1;
         g_settings.time_style = 4;
       },
       at(2011, 3, 10, 13), "        -36000000000 "},
      {"weekday number", [] { g_settings.weekday_style = 4; }, march7, "03/07/2011 16:05 1 "},
      {"weekday number of a Sunday", [] { g_settings.weekday_style = 4; }, at(2010, 1, 3),
       "01/03/2010 00:00 0 "},
      {"short day name", [] { g_settings.weekday_style = 2; }, march7, "03/07/2011 16:05 Mon "},
      {"shortest falls back to short", [] { g_settings.weekday_style = 1; }, march7,
       "03/07/2011 16:05 Mon "},
      {"full day name, padded", [] { g_settings.weekday_style = 3; }, march7,
       "03/07/2011 16:05 Monday    "},
      {"the first FILETIME in UTC", [] {}, 0, "01/01/1601 00:00 "},
      {"the largest FILETIME in UTC", [] {}, UINT64_MAX, "05/28/60056 05:36 "},
      {"largest with seconds and fraction", [] { g_settings.time_accuracy = 0; }, UINT64_MAX,
       "05/28/60056 05:36:10.9551615 "},
      {"largest, no weekday beyond the calendar", [] { g_settings.weekday_style = 2; }, UINT64_MAX,
       "05/28/60056 05:36 ??? "},
      {"largest, no weekday number", [] { g_settings.weekday_style = 4; }, UINT64_MAX,
       "05/28/60056 05:36 - "},
      {"largest ISO week", [] { g_settings.time_style = 9; }, UINT64_MAX, "60056W217 05:36 "},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    Settings saved = g_settings;
    c.apply();
    EXPECT_EQ(write_field(c.time), c.expected);
    g_settings = saved;
  }
}

// The separators lie in the stamp but in none of its pieces, while the blank after the time
// belongs to the time piece. A field missing from the list leaves its slots empty.
TEST_F(TimeRenderTest, PiecesFillTheirSlotsAndTheStampSpansThem) {
  const ListingRow* row = row_of(at(2011, 3, 7, 16, 5));
  EXPECT_STREQ(row->text, "03/07/2011 16:05 ");
  EXPECT_EQ(slot(row, WRITE_YEAR), "2011");
  EXPECT_EQ(slot(row, WRITE_MONTH), "03");
  EXPECT_EQ(slot(row, WRITE_DAY), "07");
  EXPECT_EQ(slot(row, WRITE_TIME), "16:05 ");
  EXPECT_EQ(slot(row, WRITE_STAMP), "03/07/2011 16:05 ");
  EXPECT_EQ(slot_length(row, ACCESS_STAMP), 0);
}

// The number is right-aligned in 20 characters, the digits of the largest 64-bit value, and a
// blank follows. No part of it is a month, a day or a time, so the other piece slots stay empty.
TEST_F(TimeRenderTest, RawTimeLiesWhollyInTheYearSlot) {
  g_settings.time_style = 4;
  const ListingRow* row = row_of(12345);
  EXPECT_EQ(slot(row, WRITE_YEAR), "               12345 ");
  EXPECT_EQ(slot(row, WRITE_STAMP), slot(row, WRITE_YEAR));
  EXPECT_EQ(slot_length(row, WRITE_TIME), 0);
}

// With more than one letter in the list, each time ends in the lower-case letter of its field,
// inside both the time piece and the stamp. The order of the row is the order of the list, here
// creation, access, write.
TEST_F(TimeRenderTest, SeveralFieldsCarryTheirLettersInListOrder) {
  std::strcpy(fields_, "CaW");
  const ListingRow* row = row_of(at(2011, 3, 7, 16, 5), at(2011, 3, 8, 10, 15), at(2010, 1, 1));
  EXPECT_STREQ(row->text, "01/01/2010 00:00c 03/08/2011 10:15a 03/07/2011 16:05w ");
  EXPECT_EQ(slot(row, ACCESS_STAMP), "03/08/2011 10:15a ");
  EXPECT_EQ(slot(row, CREATION_TIME), "00:00c ");
  EXPECT_EQ(slot(row, WRITE_STAMP), "03/07/2011 16:05w ");
  // A letter outside A, C and W shows nothing.
  std::strcpy(fields_, "XW");
  // The list still has two letters, so the w is shown although only one field is.
  EXPECT_STREQ(row_of(at(2011, 3, 7, 16, 5))->text, "03/07/2011 16:05w ");
}

TEST_F(TimeRenderTest, BareOutputLeavesOutSeparators) {
  g_settings.bare = true;
  const ListingRow* row = row_of(at(2011, 3, 7, 16, 5));
  // The date separators and the blank between date and time go, but the colon inside the time
  // stays.
  EXPECT_STREQ(row->text, "0307201116:05 ");
  EXPECT_EQ(slot(row, WRITE_DAY), "07");
  g_settings.time_style = 8;  // the dashes of a week date belong to its day piece
  EXPECT_STREQ(row_of(at(2010, 1, 3))->text, "2009-W53-700:00 ");
}

TEST_F(TimeRenderTest, LocaleSeparatorsAreUsed) {
  // SetUp has already built a locale with the default separators; it is released before the new
  // texts are read.
  release_locale();
  g_fake_date_separator = ".";
  g_fake_time_separator = "h";
  set_up_locale_from(&FAKE_SOURCE);
  g_settings.date_order = 1;
  g_settings.time_accuracy = 1;
  EXPECT_EQ(write_field(at(2011, 3, 7, 16, 5, 9)), "07.03.2011 16h05h09 ");
}

// One time rendered again after each change of the settings or the locale's separators shows
// the change: a stamp made before is never shown in another form.
TEST_F(TimeRenderTest, RepeatedTimesFollowTheFormInForce) {
  const uint64_t time = at(2011, 3, 7, 16, 5, 9);
  // Most rows change one thing from the row before, and the first two are equal, so a stamp is
  // also rendered again with nothing changed. The two date separators of 17 characters differ only
  // in the last one, so comparing just 16 would show the wrong date. Their time separators differ
  // only after the 16th character, where the text is cut anyway.
  const struct {
    const char* date_separator;
    const char* time_separator;
    int date_order;
    int accuracy;
    const char* fields;
    bool utc;
    const char* expected;
  } cases[] = {
      {"/", ":", 0, 2, "W", true, "03/07/2011 16:05 "},
      {"/", ":", 0, 2, "W", true, "03/07/2011 16:05 "},
      {".", ":", 0, 2, "W", true, "03.07.2011 16:05 "},
      {"-", ":", 0, 2, "W", true, "03-07-2011 16:05 "},
      {"-", "h", 0, 2, "W", true, "03-07-2011 16h05 "},
      {"-", "h", 1, 2, "W", true, "07-03-2011 16h05 "},
      {"-", "h", 1, 1, "W", true, "07-03-2011 16h05h09 "},
      {"-", "h", 1, 1, "WA", true, "07-03-2011 16h05h09w "},
      {"-", "h", 1, 1, "WA", false, "07-03-2011 18h05h09w "},
      // The longest separators a stamp takes, and longer ones: a date separator in full, a time
      // separator cut to 16 characters.
      {"0123456789abcdef", "hhhhhhhhhhhhhhhh", 0, 1, "W", true,
       "030123456789abcdef070123456789abcdef2011 16hhhhhhhhhhhhhhhh05hhhhhhhhhhhhhhhh09 "},
      {"0123456789abcdefg", "hhhhhhhhhhhhhhhhijkl", 0, 1, "W", true,
       "030123456789abcdefg070123456789abcdefg2011 16hhhhhhhhhhhhhhhh05hhhhhhhhhhhhhhhh09 "},
      {"0123456789abcdefh", "hhhhhhhhhhhhhhhhmnop", 0, 1, "W", true,
       "030123456789abcdefh070123456789abcdefh2011 16hhhhhhhhhhhhhhhh05hhhhhhhhhhhhhhhh09 "},
      {"0123456789abcdef", "hhhhhhhhhhhhhhhh", 0, 2, "W", true,
       "030123456789abcdef070123456789abcdef2011 16hhhhhhhhhhhhhhhh05 "},
      {"/", ":", 0, 2, "W", true, "03/07/2011 16:05 "},
  };
  for (const auto& c : cases) {
    // The locale is built anew for every row, even where the separators stay the same.
    release_locale();
    g_fake_date_separator = c.date_separator;
    g_fake_time_separator = c.time_separator;
    set_up_locale_from(&FAKE_SOURCE);
    g_settings.date_order = c.date_order;
    g_settings.time_accuracy = c.accuracy;
    std::strcpy(fields_, c.fields);
    g_settings.times_in_utc = c.utc;
    // Reads the write stamp alone, so the access field that WA adds is not part of the expected
    // text.
    EXPECT_EQ(write_field(time), c.expected) << c.expected;
  }
}

// A stamp written at once and one whose date separator is too long for that, emitted piece by
// piece, fill the same slots; so does a stamp at the row's length limit, cut as its pieces are.
TEST_F(TimeRenderTest, StampsFillTheirSlotsWhateverTheirWay) {
  struct Case {
    const char* date_separator;
    size_t lead;  // the characters of the row before the field
  };
  // The stamp is 17 characters long and the name 5. MAX_ROW_TEXT - 8 leaves too little room for
  // the stamp itself, and - 20 too little for stamp and name together, so the cut falls in
  // different places.
  const Case cases[] = {{"/", 0},
                        {"/", 100},
                        {"0123456789abcdefg", 0},
                        {"/", MAX_ROW_TEXT - 8},
                        {"/", MAX_ROW_TEXT - 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.date_separator) + " after " + std::to_string(c.lead));
    release_locale();
    g_fake_date_separator = c.date_separator;
    set_up_locale_from(&FAKE_SOURCE);
    std::string sep = c.date_separator;
    // Row 0 comes from the renderer, row 1 from the same pieces emitted by hand; everything around
    // the field is the same in both.
    for (int way = 0; way < 2; ++way) {
      emit_field(NO_SLOT, "%s", std::string(c.lead, 'x').c_str());
      if (way == 0) {
        render_time_fields(0, 0, at(2011, 3, 7, 16, 5));
      } else {
        // Emitted empty and first, it marks where the stamp starts; the pieces that follow must
        // count into its span, as the slot comparison below expects.
        emit_field(WRITE_STAMP, "%s", "");
        emit_field(WRITE_MONTH, "%s", "03");
        emit_field(NO_SLOT, "%s", sep.c_str());
        emit_field(WRITE_DAY, "%s", "07");
        emit_field(NO_SLOT, "%s", sep.c_str());
        emit_field(WRITE_YEAR, "%s", "2011");
        emit_field(NO_SLOT, "%s", " ");
        emit_field(WRITE_TIME, "%s", "16:05 ");
      }
      emit_field(NAME, "%s", "a.txt");
      emit_field(NO_SLOT, "\n");
    }
    ASSERT_EQ(listing_row_count(), 2u);
    const ListingRow* stamp = &listing_rows()[0];
    const ListingRow* parts = &listing_rows()[1];
    EXPECT_EQ(std::string(stamp->text), std::string(parts->text));
    for (int s : {WRITE_STAMP, WRITE_MONTH, WRITE_DAY, WRITE_YEAR, WRITE_TIME}) {
      EXPECT_EQ(slot_offset(stamp, s), slot_offset(parts, s)) << "slot " << s;
      EXPECT_EQ(slot(stamp, s), slot(parts, s)) << "slot " << s;
    }
    // The slot after the field must start at the same place, even where the text was cut before
    // it.
    EXPECT_EQ(slot_offset(stamp, NAME), slot_offset(parts, NAME));
    // Nothing is cut at the start of a row, so the whole text is known and the two ways cannot
    // agree on a wrong one.
    if (c.lead == 0) {
      EXPECT_EQ(slot(stamp, WRITE_STAMP), "03" + sep + "07" + sep + "2011 16:05 ");
    }
    // The next case expects its two rows at indexes 0 and 1.
    release_listing_rows();
  }
}

// A SystemTime holds whole milliseconds, so 1234567 ticks pass through the rules as 123 ms. The
// remaining 4567 ticks have to be added back for the fraction to come out unchanged.
TEST_F(TimeRenderTest, PreciseConversionKeepsTheTicksBelowAMillisecond) {
  g_settings.times_in_utc = false;
  g_settings.time_accuracy = 0;
  EXPECT_EQ(write_field(at(2011, 3, 7, 16, 5, 9, 1234567)), "03/07/2011 18:05:09.1234567 ");
}

// Conversions are remembered per hour; an hour in which the rules change keeps converting each
// time on its own, and other conversion rules are not answered from what the first gave.
TEST_F(TimeRenderTest, RepeatedHoursConvertAsEachTimeAlone) {
  g_settings.times_in_utc = false;
  tz_utc_to_local = change_at_half_past;
  struct Row {
    uint64_t utc;
    const char* local;
  };
  // The times jump back and forth over 01:30, and 01:05 comes after 01:45, so a shift remembered
  // from the later half of the hour would show here as 04:05.
  const Row rows[] = {
      {at(2011, 3, 27, 0, 10), "03/27/2011 02:10 "}, {at(2011, 3, 27, 0, 50), "03/27/2011 02:50 "},
      {at(2011, 3, 27, 0, 59), "03/27/2011 02:59 "}, {at(2011, 3, 27, 1, 10), "03/27/2011 03:10 "},
      {at(2011, 3, 27, 1, 29), "03/27/2011 03:29 "}, {at(2011, 3, 27, 1, 30), "03/27/2011 04:30 "},
      {at(2011, 3, 27, 1, 45), "03/27/2011 04:45 "}, {at(2011, 3, 27, 1, 5), "03/27/2011 03:05 "},
      {at(2011, 3, 27, 2, 0), "03/27/2011 05:00 "},  {at(2011, 3, 27, 2, 1), "03/27/2011 05:01 "},
  };
  // From the second round on, each hour has been converted before.
  for (int round = 0; round < 3; ++round)
    for (const Row& row : rows) EXPECT_EQ(write_field(row.utc), row.local) << round;
  tz_utc_to_local = two_hours_ahead;
  // The first rules gave 05:01 for this same time; the new function must give 04:01.
  EXPECT_EQ(write_field(at(2011, 3, 27, 2, 1)), "03/27/2011 04:01 ");
}

// Summer time as the European rules give it from 2010 to 2020: UTC + 1 hour, + 2 hours from
// the last Sunday of March 01:00 UTC to the last Sunday of October 01:00 UTC.
bool european_summer_time(const SystemTime* utc, SystemTime* local) {
  uint64_t t;
  if (!system_time_to_filetime(utc, &t)) return false;
  // Steps back from the 31st to a Sunday, at most six days. Starting at 31 is valid because March
  // and October both have that many days. The added hour puts the change at 01:00 UTC.
  auto last_sunday = [](uint32_t year, uint32_t month) {
    uint64_t day = date_to_day(year, month, 31);
    while (true) {
      SystemTime date;
      filetime_to_system_time(day * FILETIME_DAY, &date);
      if (date.day_of_week == 0) return day * FILETIME_DAY + HOUR;
      --day;
    }
  };
  // The spring change itself is already summer and the autumn change no longer is: on 2015-03-29
  // 00:59 UTC gives 01:59 and 01:00 gives 03:00.
  bool summer = t >= last_sunday(utc->year, 3) && t < last_sunday(utc->year, 10);
  return filetime_to_system_time(t + (summer ? 2 : 1) * HOUR, local);
}

// Times over ten years, each day met several times, the days of the changes included: every
// time shows the shift of its own moment, whatever the times converted before it.
TEST_F(TimeRenderTest, ShiftsHoldAcrossYearsAndChangeOnTheirDays) {
  g_settings.times_in_utc = false;
  tz_utc_to_local = european_summer_time;
  const uint64_t spring_change = at(2015, 3, 29, 1, 0);
  const uint64_t autumn_change = at(2015, 10, 25, 1, 0);
  // Each change is met one minute before and at its exact moment, with another time later on the
  // same day, so one shift kept for a whole day would fail.
  const uint64_t times[] = {
      at(2010, 1, 1, 12, 0), at(2014, 7, 1, 3, 0),    spring_change - 60 * SECOND,
      spring_change,         at(2015, 3, 29, 23, 59), autumn_change - 60 * SECOND,
      autumn_change,         at(2015, 10, 25, 0, 5),  at(2019, 12, 31, 23, 59),
  };
  // Later rounds return to early years after late ones, when shifts from other times have already
  // been kept.
  for (int round = 0; round < 3; ++round) {
    for (uint64_t utc : times) {
      SystemTime date;
      uint64_t expected_local;
      filetime_to_system_time(utc, &date);
      SystemTime local;
      // The expected text comes from the rules directly, one time at a time, and not from the
      // renderer's own conversion.
      european_summer_time(&date, &local);
      system_time_to_filetime(&local, &expected_local);
      SystemTime shown;
      filetime_to_system_time(expected_local, &shown);
      char text[32];
      std::snprintf(text, sizeof text, "%02u/%02u/%04u %02u:%02u ", shown.month, shown.day,
                    shown.year, shown.hour, shown.minute);
      EXPECT_EQ(write_field(utc), text) << round;
    }
  }
}

// Rows in a run share their date texts; each row must still show its own day, in the form and
// order in force for it, and its pieces must fill their own slots.
TEST_F(TimeRenderTest, ConsecutiveRowsShowTheirOwnDates) {
  struct Row {
    int form;   // time_style
    int order;  // date_order
    uint64_t time;
    const char* stamp;
    const char* day;
  };
  // Neighbouring rows share a day, a form or an order but not all three for long, so a date text
  // kept too long shows up at once. The day slot follows the form: March 8 is 08 as a calendar day
  // but 067 as an ordinal day, 31 + 28 + 8.
  const Row rows[] = {
      {2, 0, at(2011, 3, 7, 23, 59), "03/07/2011 23:59 ", "07"},
      {2, 0, at(2011, 3, 7, 1, 0), "03/07/2011 01:00 ", "07"},
      {2, 0, at(2011, 3, 8, 0, 0), "03/08/2011 00:00 ", "08"},
      {2, 1, at(2011, 3, 8, 0, 1), "08/03/2011 00:01 ", "08"},
      {11, 0, at(2011, 3, 8, 0, 2), "20110308 00:02 ", "08"},
      {7, 0, at(2011, 3, 8, 0, 3), "2011067 00:03 ", "067"},
      {2, 2, at(2011, 3, 7, 0, 4), "2011/03/07 00:04 ", "07"},
      {10, 0, at(12345, 12, 31, 0, 5), "12345-12-31 00:05 ", "31"},
      {2, 0, at(2011, 3, 7, 0, 6), "03/07/2011 00:06 ", "07"},
      // Days that fall on one place of the kept dates, each after the other.
      {2, 0, at(2022, 5, 24, 0, 7), "05/24/2022 00:07 ", "24"},
      {2, 0, at(2011, 3, 7, 0, 8), "03/07/2011 00:08 ", "07"},
  };
  // The second round meets each date again after others have been rendered in between.
  for (int round = 0; round < 2; ++round) {
    for (const Row& row : rows) {
      g_settings.time_style = row.form;
      g_settings.date_order = row.order;
      const ListingRow* out = row_of(row.time);
      EXPECT_EQ(slot(out, WRITE_STAMP), row.stamp) << round;
      EXPECT_EQ(slot(out, WRITE_DAY), row.day) << round << " " << row.stamp;
    }
  }
}

TEST_F(TimeRenderTest, WithoutTimeZoneRulesTheCurrentOffsetIsUsed) {
  g_settings.times_in_utc = false;
  tz_utc_to_local = no_time_zone_rules;
  // Has to come before the first rendering, which prints the message.
  capture_messages();
  // The one-hour offset of the run clock is used, and it carries 23:30 on December 31 into the
  // next year.
  EXPECT_EQ(write_field(at(2011, 12, 31, 23, 30)), "01/01/2012 00:30 ");
  EXPECT_EQ(messages(), "Can not convert to local time. Reverting to /T:L-\n" +
                            std::string(format_system_error(ERROR_INVALID_TIME)) + "\n");
  // The simple conversion alone (/T:L-) prints nothing.
  g_settings.exact_local_conversion = false;
  // The captured text keeps growing, so silence means that it is the same after the rendering as
  // before.
  std::string before = messages();
  EXPECT_EQ(write_field(at(2011, 3, 7, 16, 5)), "03/07/2011 17:05 ");
  EXPECT_EQ(messages(), before);
}

TEST_F(TimeRenderTest, UnconvertibleTimesShowTheUpperCaseLetter) {
  g_settings.times_in_utc = false;
  // The time is shown unconverted, and the capital letter marks this even with a single field,
  // where a converted time has no letter.
  EXPECT_EQ(write_field(0), "01/01/1601 00:00W ");
  EXPECT_EQ(write_field(FILETIME_DAY), "01/02/1601 00:00W ");
  std::strcpy(fields_, "WA");
  EXPECT_EQ(write_field(0), "01/01/1601 00:00W ");
  // Exactly one day after the first FILETIME is still shown in UTC; one tick more is converted by
  // the two-hour rules and gets the ordinary small letter.
  EXPECT_EQ(write_field(FILETIME_DAY + 1), "01/02/1601 02:00w ");
  // Past the calendar the per-date rules fail and the current offset overflows.
  std::strcpy(fields_, "W");
  capture_messages();
  EXPECT_EQ(write_field(UINT64_MAX), "05/28/60056 05:36W ");
  // Only the start of the message is checked; the text after it is left open.
  EXPECT_NE(messages().find("Can not convert to local time: "), std::string::npos);
}

TEST_F(TimeRenderTest, CurrentTimeLineBelongsToNoSlot) {
  // The line is made from the run clock, in UTC as the fixture has set it.
  g_run_clock.utc = at(2011, 3, 7, 16, 5);
  print_current_time();
  const ListingRow* row = &listing_rows()[listing_row_count() - 1];
  EXPECT_STREQ(row->text, "03/07/2011 16:05 ");
  // The line is no file's time, so no column may claim any part of its text.
  for (int s = 0; s < SLOT_COUNT; ++s) EXPECT_EQ(slot_length(row, s), 0) << s;
  std::strcpy(fields_, "WA");
  print_current_time();
  EXPECT_STREQ(listing_rows()[listing_row_count() - 1].text, "03/07/2011 16:05");
  g_settings.bare = true;
  print_current_time();
  EXPECT_STREQ(listing_rows()[listing_row_count() - 1].text, "2011");
}

struct WeekCase {
  uint32_t year, month, day;
  const char* expected;
};

// Around New Year the year of the week can differ from the calendar year. 2005-01-01 is a Saturday
// in week 53 of 2004, and 2008-12-29 is a Monday whose Thursday is 2009-01-01, so it opens week 1
// of 2009.
TEST_F(TimeRenderTest, WeekDatesAtTheTurnOfTheYear) {
  g_settings.time_style = 9;
  const WeekCase cases[] = {
      {1601, 1, 1, "1601W011"},   {2004, 12, 31, "2004W535"}, {2005, 1, 1, "2004W536"},
      {2005, 1, 3, "2005W011"},   {2008, 12, 28, "2008W527"}, {2008, 12, 29, "2009W011"},
      {2009, 12, 31, "2009W534"}, {2010, 1, 3, "2009W537"},   {2010, 1, 4, "2010W011"},
      {2012, 1, 1, "2011W527"},   {2016, 1, 3, "2015W537"},   {2021, 1, 3, "2020W537"},
      {2026, 12, 31, "2026W534"}, {2027, 1, 1, "2026W535"},   {30827, 12, 31, "30827W525"},
  };
  for (const WeekCase& c : cases) {
    const ListingRow* row = row_of(at(c.year, c.month, c.day));
    // The year and day slots together hold the whole week date, so the time after it stays out of
    // the comparison.
    EXPECT_EQ(slot(row, WRITE_YEAR) + slot(row, WRITE_DAY), c.expected)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

// The week-numbering year is the year of the week's Thursday, and the week is counted from the
// week that holds that year's first Thursday.
TEST(IsoWeekDate, AgreesWithTheThursdayRuleOnEveryDay) {
  for (uint64_t day = 3; day < date_to_day(2400, 12, 28); ++day) {
    // Weekdays run from 1 for Monday to 7 for Sunday, so Monday moves three days on and Sunday
    // three days back to the Thursday of the same week.
    uint64_t thursday = day - iso_weekday(day) + 4;
    CalendarDate date = day_to_date(thursday);
    // Days of the year start at 1, so a Thursday on day 1 to 7 gives week 1 and day 8 gives week
    // 2. For 2010-01-03 the Thursday is 2009-12-31, day 365, and 364 / 7 + 1 = 53.
    uint32_t week = (day_of_year(date) - 1) / 7 + 1;
    IsoWeekDate got = iso_week_date(day);
    ASSERT_EQ(got.year, date.year) << day;
    ASSERT_EQ(got.week, week) << day;
    ASSERT_EQ(got.weekday, iso_weekday(day)) << day;
  }
}

TEST(Calendar, DayToDateAgreesWithThePlatformAndRoundTrips) {
  // The last day whose start still fits in 64 bits, so the products below cannot overflow.
  const uint64_t last_day = UINT64_MAX / FILETIME_DAY;
  // Every day is checked for the first 200,000 days, somewhat over five centuries; after that
  // steps of 977 keep the run short. 977 is not a multiple of 7, so the weekdays still vary.
  for (uint64_t day = 0; day <= last_day; day += day < 200000 ? 1 : 977) {
    CalendarDate date = day_to_date(day);
    ASSERT_EQ(date_to_day(date.year, date.month, date.day), day) << day;
    SystemTime st;
    // The platform refuses dates far beyond its calendar. The round trip above is checked before
    // this, so it also covers those days.
    if (!filetime_to_system_time(day * FILETIME_DAY, &st)) continue;
    ASSERT_EQ(date.year, st.year) << day;
    ASSERT_EQ(date.month, st.month) << day;
    ASSERT_EQ(date.day, st.day) << day;
    // The platform numbers Sunday 0 where the ISO weekday is 7; the remainder makes the two agree
    // and leaves Monday to Saturday as they are.
    ASSERT_EQ(iso_weekday(day) % 7, st.day_of_week) << day;
  }
  // The long steps may pass over the last day, so it is checked by itself.
  CalendarDate last = day_to_date(last_day);
  EXPECT_EQ(last.year, 60056u);
  EXPECT_EQ(last.month, 5u);
  EXPECT_EQ(last.day, 28u);
}

}  // namespace

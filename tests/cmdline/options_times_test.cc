/*
 * Exercises the two languages behind /T: attribute letters after a plus sign, and time letters
 * after a colon. Time letters are read from left to right and may change several fields in one
 * word, so a row often checks only one of the effects. One test calls apply_time_letters directly,
 * to supply a chosen locale separator and read the refusal without ending the process.
 */
#include <gtest/gtest.h>

#include "cmdline/settings.h"
#include "cmdline/time_letters.h"
#include "option_test_support.h"

namespace {

using option_test::OptionTest;

#define FIELD(expr) []() -> int64_t { return static_cast<int64_t>(g_settings.expr); }
#define TEXT(name) []() -> const char* { return g_settings.name; }

using TimeOptions = OptionTest;

// Bare forms and X toggle, but an explicit list such as "/T+RHS" is set again unchanged. Letters
// are stored in upper case, and blanks between them are kept.
TEST_F(TimeOptions, AttributeLetters) {
  check_texts({
      {{"/T"}, TEXT(attribute_letters), "RHSADENTLPCOIVU"},
      {{"/T", "/T"}, TEXT(attribute_letters), ""},
      {{"/T", "/T+"}, TEXT(attribute_letters), ""},
      {{"/T", "/T-"}, TEXT(attribute_letters), "RHSAD"},
      {{"/T-", "/T-"}, TEXT(attribute_letters), ""},
      {{"/T+X"}, TEXT(attribute_letters), "XRHSADENTLPCOIVU"},
      {{"/t+x", "/T+X"}, TEXT(attribute_letters), ""},
      {{"/T+?"}, TEXT(attribute_letters), "?XRHSADENTLPCOIVU"},
      {{"/T+rhs?"}, TEXT(attribute_letters), "RHS?"},
      {{"/T+R H"}, TEXT(attribute_letters), "R H"},
      {{"/T+RHS", "/T+RHS"}, TEXT(attribute_letters), "RHS"},
  });
}

// Only C, A and W are collected, in the order typed and without repeats, so "waW" gives "WA". S
// goes to the accuracy instead and leaves the text null when it stands alone.
TEST_F(TimeOptions, TimeLetters) {
  check_texts({
      {{"/T:CAWS"}, TEXT(time_fields), "CAW"},
      {{"/T:waW"}, TEXT(time_fields), "WA"},
      {{"/T:C", "/T:A"}, TEXT(time_fields), "A"},
      {{"/T:S"}, TEXT(time_fields), nullptr},
  });
  // A letter repeated in one word can undo itself, as in "DD" or "==". A minus after an ISO style
  // selects the number one lower, so "I:C" is 11 and "I:C-" is 10.
  check_fields({
      {{"/T:CAWS"}, FIELD(time_accuracy), 1},
      {{"/T:F"}, FIELD(time_accuracy), 0},
      {{"/T:SM"}, FIELD(time_accuracy), 2},
      {{"/T:="}, FIELD(keep_access_time), 1},
      {{"/T:=="}, FIELD(keep_access_time), 0},
      {{"/T:D"}, FIELD(delta_days), 1},
      {{"/T:DD"}, FIELD(delta_days), 0},
      {{"/T:D:C"}, FIELD(delta_days), 1},
      {{"/T:d:y"}, FIELD(delta_days), 2},
      {{"/T:D:YD"}, FIELD(delta_days), 0},
      {{"/T:D:YI:C"}, FIELD(delta_days), 0},
      {{"/T:I:C"}, FIELD(time_style), 11},
      {{"/T:I:C-"}, FIELD(time_style), 10},
      {{"/T:i:o"}, FIELD(time_style), 7},
      {{"/T:I:O-"}, FIELD(time_style), 6},
      {{"/T:I:W"}, FIELD(time_style), 9},
      {{"/T:I:W-"}, FIELD(time_style), 8},
      {{"/T:I:T"}, FIELD(time_separator_on), 0},
      {{"/T:I:T-"}, FIELD(time_separator_on), 1},
      {{"/T:I:T:"}, FIELD(time_separator_on), 1},
      {{"/T:I:TW"}, FIELD(time_separator_on), 0},
      {{"/T:DI:T"}, FIELD(delta_days), 0},
      {{"/T:U"}, FIELD(times_in_utc), 1},
      {{"/T:UL"}, FIELD(times_in_utc), 0},
      {{"/T:L"}, FIELD(exact_local_conversion), 1},
      {{"/T:L-"}, FIELD(exact_local_conversion), 0},
      {{"/T:L-L"}, FIELD(exact_local_conversion), 1},
      {{"/T:N"}, FIELD(show_current_time), 1},
      {{"/T:O"}, FIELD(weekday_style), 2},
      {{"/T:O-"}, FIELD(weekday_style), 1},
      {{"/T:O+"}, FIELD(weekday_style), 3},
      {{"/T:O#"}, FIELD(weekday_style), 4},
      {{"/T:R"}, FIELD(time_style), 4},
      {{"/T:X"}, FIELD(time_style), 5},
      {{"/T:Y"}, FIELD(date_order), 2},
      {{"/-T"}, FIELD(show_times), 0},
  });
}

// After I:T the locale's own time separator keeps the separators, as "-" does.
TEST_F(TimeOptions, LocaleTimeSeparatorAfterIsoTime) {
  Settings settings;
  TimeLetterRefusal refusal = {};
  // The dot is consumed as the separator mark, leaving W to be read as an ordinary time letter.
  ASSERT_TRUE(apply_time_letters("I:T.W", ".", &settings, &refusal));
  EXPECT_TRUE(settings.time_separator_on);
  // With a dot as the locale's separator, a colon has no meaning after "I:T" and is refused as an
  // unknown letter.
  ASSERT_TRUE(apply_time_letters("I:T:", ".", &settings, &refusal) == false);
  EXPECT_STREQ(refusal.format, "Illegal time format: %c\n");
  EXPECT_EQ(refusal.shown, ':');
}

// The attribute messages name only the offending character after "/T+", not the whole word, and
// are expected without a closing newline.
TEST_F(TimeOptions, Refusals) {
  check_refusals({
      {{"/T:Q"}, "Illegal time format: Q\n"},
      {{"/T:W-"}, "Illegal time format: -\n"},
      {{"/T:D:X"}, "Illegal delta time format: X\n"},
      {{"/T:IC"}, "Illegal ISO8601 format: C\n"},
      {{"/T:I:Q"}, "Illegal ISO8601 time format: Q\n"},
      {{"/T+RQ"}, "Illegal attribute specified /T+Q"},
      {{"/T+r-"}, "Illegal attribute specified /T+-"},
  });
}

}  // namespace

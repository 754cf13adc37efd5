// The stamp of a time field with slots of its own in the locale's date forms: the date in the
// locale's order, a blank, the time of day and its suffix, written in one pass (into the row
// where it fits) with the pieces that fill the field's slots.
#pragma once
#include <cstddef>
#include <cstdint>

#include "control/locale_setup.h"
#include "output/listing_rows.h"

// The pieces of a time field, in the order of each group's slots.
enum TimePiece : int { PIECE_YEAR, PIECE_MONTH, PIECE_DAY, PIECE_TIME, PIECE_STAMP, PIECES };

// The year, month and day texts of a day count (day 0 is 1601-01-01), each terminated, kept for
// the days rendered lately.
struct DayTexts {
  uint32_t key;  // the day count plus 1 (every day a FILETIME reaches fits); 0 before the first
  uint8_t lengths[3];
  char pieces[3][8];
};
static_assert(PIECE_YEAR == 0 && PIECE_MONTH == 1 && PIECE_DAY == 2, "the pieces index the texts");
const DayTexts& day_texts(uint64_t day);

// The pieces of a date in each `date_order`: 0 month-day-year, 1 day-month-year, 2 year-month-day
// (any other value); and the values of `time_accuracy`.
const TimePiece* date_order_pieces(int date_order);
enum TimeAccuracy : int { ACCURACY_FRACTION = 0, ACCURACY_SECONDS = 1, ACCURACY_MINUTES = 2 };

// The longest separators a stamp takes: a longer date separator is emitted piece by piece, a
// longer time separator is cut to this length.
constexpr size_t MAX_STAMP_SEPARATOR = 16;

// The form of the stamps made under one set of settings.
struct StampForm {
  uint32_t number;  // another number for each new form
  int date_order;   // as the settings gave them
  int accuracy;
  const TimePiece* order;  // the three date pieces in the locale's order
  char date_separator[MAX_STAMP_SEPARATOR + 1];
  char time_separator[MAX_STAMP_SEPARATOR + 1];
  size_t date_separator_length;  // MAX_STAMP_SEPARATOR + 1 for a longer one (no stamp)
  size_t time_separator_length;  // MAX_STAMP_SEPARATOR + 1 for a longer one (cut)
  bool seconds;                  // seconds after the minutes
  bool fraction;                 // and the 100-ns units after the seconds
};
// The form for a `date_order`, a `time_accuracy` and the separators: the same form while these
// stay alike (the separators compared by their texts), a new one when one changed; nullptr when
// the date separator is too long for a stamp.
const StampForm* stamp_form(int date_order, int accuracy, const char* date_separator,
                            const char* time_separator);

// The suffix after the time of day: a marker letter and blank, then the weekday (as long as the
// longest day name plus a blank), with its terminator.
constexpr size_t MAX_SUFFIX = DAY_NAME_SIZE * 2 + 18;

// Emits the stamp of the local time `local` in `form` for a field's `slots` (by TimePiece), as
// emit_pieces of its text and five pieces would: the stamp over the whole text, the date pieces
// in the form's order, then the time of day with its `suffix` (at most MAX_SUFFIX - 1 bytes).
// The stamp is written straight into the open row where it has room.
void emit_stamp(const StampForm& form, const int* slots, uint64_t local, const char* suffix,
                size_t suffix_length);

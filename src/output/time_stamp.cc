#include "output/time_stamp.h"

#include <cstring>
#include <initializer_list>

#include "control/decimal_text.h"
#include "output/time_calendar.h"

namespace {

constexpr uint64_t TICKS_PER_SECOND = 10000000;
constexpr uint64_t TICKS_PER_MINUTE = 60 * TICKS_PER_SECOND;

// The day texts by day: the files of a tree share their days, a few days in a tree made lately
// or many over the years, so that a row usually finds its date here and skips the calendar
// split and digits. 4,096 days span more than 11 years.
constexpr size_t DAY_CACHE = 4096;
DayTexts g_day_texts[DAY_CACHE];
static_assert(UINT64_MAX / FILETIME_DAY < UINT32_MAX, "a day count plus 1 fits the key");

// The date part of the stamps of a day in one form, kept by day like the day texts: its pieces
// with their separators in the form's order, then the blank before the time, so that a stamp
// copies its date in three moves of fixed length.
constexpr size_t DATE_ROOM = 48;
struct DayDate {
  uint32_t key;         // the day count plus 1; 0 before the first
  uint32_t form;        // the number of the form it was laid out in
  uint32_t length;      // with the blank
  TextPiece pieces[3];  // in the text's order, each slot a TimePiece
  char text[DATE_ROOM];
};
static_assert(3 * 5 + 2 * MAX_STAMP_SEPARATOR + 1 <= DATE_ROOM, "a date fits its room");
DayDate g_day_dates[DAY_CACHE];

StampForm g_form = {};
uint32_t g_forms_made = 0;

[[gnu::noinline]] bool same_long_separator(const char* kept, size_t length, const char* now);

// True when `now` is the separator kept by keep_separator as `kept` with `length`; the usual
// separators of one character or none are compared in place.
inline bool same_separator(const char* kept, size_t length, const char* now) {
  if (length == 1) return now[0] == kept[0] && now[1] == '\0';
  if (length == 0) return now[0] == '\0';
  return same_long_separator(kept, length, now);
}

// True when `now` is the separator kept by keep_separator as `kept` with `length`: the same text,
// or a text longer than MAX_STAMP_SEPARATOR that starts alike, as a long one was kept.
bool same_long_separator(const char* kept, size_t length, const char* now) {
  size_t compared = length > MAX_STAMP_SEPARATOR ? MAX_STAMP_SEPARATOR : length;
  for (size_t i = 0; i < compared; ++i)
    if (kept[i] != now[i]) return false;
  return (now[compared] == '\0') == (length <= MAX_STAMP_SEPARATOR);
}

// Copies `text` cut to MAX_STAMP_SEPARATOR characters into `kept`; returns its length, or
// MAX_STAMP_SEPARATOR + 1 when it is longer.
size_t keep_separator(char* kept, const char* text) {
  size_t length = 0;
  while (length < MAX_STAMP_SEPARATOR && text[length] != '\0') {
    kept[length] = text[length];
    ++length;
  }
  kept[length] = '\0';
  return text[length] == '\0' ? length : MAX_STAMP_SEPARATOR + 1;
}

// A time separator longer than a stamp takes is cut.
inline size_t cut_separator(size_t length) {
  return length > MAX_STAMP_SEPARATOR ? MAX_STAMP_SEPARATOR : length;
}

// Short texts are mostly one character: a store instead of a call.
inline char* put_text(char* out, const char* text, size_t length) {
  if (length == 1)
    *out = *text;
  else if (length > 1)
    std::memcpy(out, text, length);
  return out + length;
}

// The year of a date: four digits, or five from 10000 on (the last day a FILETIME reaches is in
// 60056).
inline char* put_year(char* out, uint32_t year) {
  if (year >= 10000) *out++ = static_cast<char>('0' + year / 10000);
  return put_two_digits(put_two_digits(out, year / 100 % 100), year % 100);
}

// The text of a date's piece: the year, or the month or day in two digits.
inline char* put_date_piece(char* out, TimePiece piece, const CalendarDate& date) {
  if (piece == PIECE_YEAR) return put_year(out, date.year);
  return put_two_digits(out, piece == PIECE_MONTH ? date.month : date.day);
}

// The year, month and day texts of `day`, with their key.
void write_day_texts(uint64_t day, DayTexts* texts) {
  CalendarDate date = day_to_date(day);
  std::memset(texts->pieces, 0, sizeof texts->pieces);
  for (TimePiece piece : {PIECE_YEAR, PIECE_MONTH, PIECE_DAY})
    texts->lengths[piece] = static_cast<uint8_t>(put_date_piece(texts->pieces[piece], piece, date) -
                                                 texts->pieces[piece]);
  texts->key = static_cast<uint32_t>(day + 1);
}

// Lays out the date of `day` in `form` into its place.
[[gnu::noinline]] const DayDate& lay_out_date(uint64_t day, const StampForm& form) {
  DayDate& date = g_day_dates[day % DAY_CACHE];
  CalendarDate calendar = day_to_date(day);
  char* p = date.text;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) p = put_text(p, form.date_separator, form.date_separator_length);
    TimePiece piece = form.order[i];
    char* start = p;
    p = put_date_piece(p, piece, calendar);
    date.pieces[i] = {piece, static_cast<uint16_t>(start - date.text),
                      static_cast<uint16_t>(p - start)};
  }
  *p++ = ' ';
  date.length = static_cast<uint32_t>(p - date.text);
  date.key = static_cast<uint32_t>(day + 1);
  date.form = form.number;
  return date;
}

inline const DayDate& day_date(uint64_t day, const StampForm& form) {
  const DayDate& date = g_day_dates[day % DAY_CACHE];
  if (date.key == static_cast<uint32_t>(day + 1) && date.form == form.number) return date;
  return lay_out_date(day, form);
}

}  // namespace

const DayTexts& day_texts(uint64_t day) {
  DayTexts& texts = g_day_texts[day % DAY_CACHE];
  if (texts.key != static_cast<uint32_t>(day + 1)) write_day_texts(day, &texts);
  return texts;
}

const TimePiece* date_order_pieces(int date_order) {
  static const TimePiece ORDERS[3][3] = {
      {PIECE_MONTH, PIECE_DAY, PIECE_YEAR},
      {PIECE_DAY, PIECE_MONTH, PIECE_YEAR},
      {PIECE_YEAR, PIECE_MONTH, PIECE_DAY},
  };
  return ORDERS[date_order >= 0 && date_order <= 2 ? date_order : 2];
}

namespace {

// Makes the form anew for settings that differ from the kept form's.
[[gnu::noinline]] void make_form(int date_order, int accuracy, const char* date_separator,
                                 const char* time_separator) {
  g_form.number = ++g_forms_made;
  g_form.date_order = date_order;
  g_form.accuracy = accuracy;
  g_form.order = date_order_pieces(date_order);
  g_form.seconds = accuracy != ACCURACY_MINUTES;
  g_form.fraction = accuracy == ACCURACY_FRACTION;
  g_form.date_separator_length = keep_separator(g_form.date_separator, date_separator);
  g_form.time_separator_length = keep_separator(g_form.time_separator, time_separator);
}

}  // namespace

const StampForm* stamp_form(int date_order, int accuracy, const char* date_separator,
                            const char* time_separator) {
  if (g_forms_made == 0 || g_form.date_order != date_order || g_form.accuracy != accuracy ||
      !same_separator(g_form.date_separator, g_form.date_separator_length, date_separator) ||
      !same_separator(g_form.time_separator, g_form.time_separator_length, time_separator))
    make_form(date_order, accuracy, date_separator, time_separator);
  return g_form.date_separator_length <= MAX_STAMP_SEPARATOR ? &g_form : nullptr;
}

namespace {

// The bytes write_stamp may touch: the date's moves, the time of day with its separators, the
// fraction and its terminator, the suffix.
size_t stamp_room(size_t time_separator_length, size_t suffix_length) {
  return DATE_ROOM + 2 * time_separator_length + 6 + 9 + suffix_length;
}
constexpr size_t MAX_STAMP_ROOM = DATE_ROOM + 2 * MAX_STAMP_SEPARATOR + 6 + 9 + MAX_SUFFIX;

// Writes the stamp into `out` (room for stamp_room bytes, no terminator) and its pieces; returns
// its length.
[[gnu::always_inline]] inline size_t write_stamp(char* out, const StampForm& form, const int* slots,
                                                 uint64_t local, const char* suffix,
                                                 size_t suffix_length, TextPiece pieces[5]) {
  const DayDate& date = day_date(local / FILETIME_DAY, form);
  std::memcpy(out, date.text, 16);
  if (date.length > 16) std::memcpy(out + 16, date.text + 16, DATE_ROOM - 16);
#pragma GCC unroll 3
  for (int i = 0; i < 3; ++i) {
    pieces[1 + i] = date.pieces[i];
    pieces[1 + i].slot = slots[date.pieces[i].slot];
  }
  char* time = out + date.length;
  size_t separator_length = cut_separator(form.time_separator_length);
  uint64_t ticks = local % FILETIME_DAY;
  auto minutes = static_cast<uint32_t>(ticks / TICKS_PER_MINUTE);  // of the day
  char* p = put_two_digits(time, minutes / 60);
  p = put_text(p, form.time_separator, separator_length);
  p = put_two_digits(p, minutes % 60);
  if (form.seconds) {
    p = put_text(p, form.time_separator, separator_length);
    p = put_two_digits(p, static_cast<uint32_t>(ticks / TICKS_PER_SECOND % 60));
    if (form.fraction) {
      *p++ = '.';
      p += write_decimal(p, ticks % TICKS_PER_SECOND, 7);
    }
  }
  p = put_text(p, suffix, suffix_length);
  pieces[4] = {slots[PIECE_TIME], static_cast<uint16_t>(date.length),
               static_cast<uint16_t>(p - time)};
  auto length = static_cast<size_t>(p - out);
  pieces[0] = {slots[PIECE_STAMP], 0, static_cast<uint16_t>(length)};
  return length;
}

// A stamp for a row without room for it, or for direct output.
[[gnu::noinline]] void emit_stamp_elsewhere(const StampForm& form, const int* slots, uint64_t local,
                                            const char* suffix, size_t suffix_length) {
  char text[MAX_STAMP_ROOM];
  TextPiece pieces[5];
  size_t length = write_stamp(text, form, slots, local, suffix, suffix_length, pieces);
  emit_pieces(text, length, pieces, 5);
}

}  // namespace

void emit_stamp(const StampForm& form, const int* slots, uint64_t local, const char* suffix,
                size_t suffix_length) {
  char* out = row_text_room(stamp_room(cut_separator(form.time_separator_length), suffix_length));
  if (!out) {
    emit_stamp_elsewhere(form, slots, local, suffix, suffix_length);
    return;
  }
  TextPiece pieces[5];
  add_row_pieces(write_stamp(out, form, slots, local, suffix, suffix_length, pieces), pieces, 5);
}

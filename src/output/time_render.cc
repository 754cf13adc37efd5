#include "output/time_render.h"

#include <cstring>

#include "cmdline/settings.h"
#include "control/ascii.h"
#include "control/bounded_copy.h"
#include "control/console_output.h"
#include "control/decimal_text.h"
#include "control/failure.h"
#include "control/locale_setup.h"
#include "control/run_clock.h"
#include "output/listing_rows.h"
#include "output/time_calendar.h"
#include "platform/errors.h"
#include "platform/time.h"

namespace {

constexpr uint64_t TICKS_PER_MILLISECOND = 10000;
constexpr uint64_t TICKS_PER_SECOND = 10000000;
constexpr uint64_t TICKS_PER_MINUTE = 60 * TICKS_PER_SECOND;
constexpr uint64_t TICKS_PER_HOUR = 60 * TICKS_PER_MINUTE;

// The values of `time_style`.
enum DateForm : int {
  FORM_RAW = 4,
  FORM_RAW_HEX = 5,
  FORM_ORDINAL_DASHED = 6,
  FORM_ORDINAL = 7,
  FORM_WEEK_DASHED = 8,
  FORM_WEEK = 9,
  FORM_CALENDAR_DASHED = 10,
  FORM_CALENDAR = 11,
};

// The values of `time_accuracy` and `delta_days`.
constexpr int ACCURACY_FRACTION = 0;
constexpr int ACCURACY_MINUTES = 2;
constexpr int DELTA_FROM_NOW = 1;
constexpr int DELTA_FROM_YEAR = 2;
constexpr int WEEKDAY_NUMBER = 4;

enum Piece { PIECE_YEAR, PIECE_MONTH, PIECE_DAY, PIECE_TIME, PIECE_STAMP, PIECES };

const int GROUP_SLOTS[3][PIECES] = {
    {ACCESS_YEAR, ACCESS_MONTH, ACCESS_DAY, ACCESS_TIME, ACCESS_STAMP},
    {CREATION_YEAR, CREATION_MONTH, CREATION_DAY, CREATION_TIME, CREATION_STAMP},
    {WRITE_YEAR, WRITE_MONTH, WRITE_DAY, WRITE_TIME, WRITE_STAMP},
};
static_assert(TIME_GROUP_ACCESS == 0 && TIME_GROUP_CREATION == 1 && TIME_GROUP_WRITE == 2,
              "the groups index the slot table");

// The pieces of a date in each `date_order`: month-day-year, day-month-year, year-month-day.
const Piece DATE_ORDERS[3][3] = {
    {PIECE_MONTH, PIECE_DAY, PIECE_YEAR},
    {PIECE_DAY, PIECE_MONTH, PIECE_YEAR},
    {PIECE_YEAR, PIECE_MONTH, PIECE_DAY},
};

// The marker letter and blank, then the weekday: as long as the longest day name plus 18.
constexpr size_t SUFFIX_SIZE = DAY_NAME_SIZE * 2 + 18;
constexpr size_t TIME_TEXT_SIZE = SUFFIX_SIZE + 160;

// Where the pieces of one field go: its slots, or no slot at all for the current-time line.
struct FieldOut {
  const int* slots;
  bool bare;
};

// The target of a piece: its slot, NO_SLOT on the current-time line, or SKIP_PIECE for the
// pieces that bare output leaves out of that line.
constexpr int SKIP_PIECE = -100;
int piece_target(const FieldOut& out, Piece piece) {
  if (out.slots) return out.slots[piece];
  return !out.bare || piece == PIECE_YEAR ? NO_SLOT : SKIP_PIECE;
}

void emit_piece(const FieldOut& out, Piece piece, const char* text) {
  int target = piece_target(out, piece);
  if (target != SKIP_PIECE) emit_field(target, "%s", text);
}

// A number piece with at least `digits` digits.
void emit_number(const FieldOut& out, Piece piece, int digits, unsigned value) {
  int target = piece_target(out, piece);
  if (target == SKIP_PIECE) return;
  char text[24];
  write_decimal(text, value, digits);
  emit_field(target, "%s", text);
}

// Separators between pieces belong to no field and are left out of bare output.
void emit_separator(const FieldOut& out, const char* text) {
  if (!out.bare) emit_field(NO_SLOT, "%s", text);
}

const char* date_separator() {
  return g_locale_formats.date_separator ? g_locale_formats.date_separator : "/";
}

const char* time_separator() {
  if (!g_settings.time_separator_on) return "";
  return g_locale_formats.time_separator ? g_locale_formats.time_separator : ":";
}

// The date and time separators of a stamp, each measured once for it.
struct StampSeparators {
  const char* date;
  size_t date_length;
  const char* time;
  size_t time_length;
};

StampSeparators stamp_separators() {
  const char* date = date_separator();
  const char* time = time_separator();
  return {date, std::strlen(date), time, std::strlen(time)};
}

// UTC to local time through the time-zone rules of that date, keeping the part of the input
// below one millisecond, which the calendar split drops.
bool convert_by_rules(uint64_t utc, uint64_t* local) {
  SystemTime utc_date;
  SystemTime local_date;
  uint64_t converted;
  if (!filetime_to_system_time(utc, &utc_date)) return false;
  if (!tz_utc_to_local(&utc_date, &local_date)) return false;
  if (!system_time_to_filetime(&local_date, &converted)) return false;
  *local = converted + utc % TICKS_PER_MILLISECOND;
  return true;
}

// The shifts from UTC to local time of recently converted UTC days and hours. The rules change
// at most once within a day, so when the first and the last moment of a day (or an hour)
// convert with the same shift, every moment between them does. A span is checked on its second
// use: times spread over many spans cost one conversion each, as without the cache. A day that
// holds a change of the rules is left to its hours; the days keep their shifts across years of
// times (a cache of 4096 days spans more than 11 years).
enum SpanState : uint8_t { SPAN_SEEN, SPAN_UNIFORM, SPAN_MIXED };
struct SpanShift {
  uint64_t key;              // the UTC span number plus 1; 0 for an unused entry
  uint64_t shift;            // local minus UTC in ticks, modulo 2^64
  TimeZoneConversion rules;  // the conversion the shift came from
  SpanState state;
};
constexpr size_t DAY_CACHE_SIZE = 4096;
constexpr size_t HOUR_CACHE_SIZE = 256;
SpanShift g_day_shifts[DAY_CACHE_SIZE];
SpanShift g_hour_shifts[HOUR_CACHE_SIZE];

bool span_is_uniform(uint64_t span, uint64_t ticks, uint64_t shift) {
  if (span > (UINT64_MAX - (ticks - 1)) / ticks) return false;
  uint64_t first = span * ticks;
  uint64_t last = first + (ticks - 1);
  uint64_t local;
  if (!convert_by_rules(first, &local) || local - first != shift) return false;
  return convert_by_rules(last, &local) && local - last == shift;
}

// The shift of `utc` from the cache entry of its span (`ticks` long): true with `*local` set
// when the span is known to be uniform. `*seen` tells that the entry holds this span.
bool cached_shift(SpanShift& entry, uint64_t span, uint64_t ticks, uint64_t utc, uint64_t* local,
                  bool* seen) {
  *seen = entry.key == span + 1 && entry.rules == tz_utc_to_local;
  if (!*seen) return false;
  if (entry.state == SPAN_SEEN)
    entry.state = span_is_uniform(span, ticks, entry.shift) ? SPAN_UNIFORM : SPAN_MIXED;
  if (entry.state != SPAN_UNIFORM) return false;
  *local = utc + entry.shift;
  return true;
}

bool precise_local_time(uint64_t utc, uint64_t* local) {
  uint64_t day = utc / FILETIME_DAY;
  SpanShift& day_entry = g_day_shifts[day % DAY_CACHE_SIZE];
  bool day_seen;
  if (cached_shift(day_entry, day, FILETIME_DAY, utc, local, &day_seen)) return true;
  uint64_t hour = utc / TICKS_PER_HOUR;
  SpanShift& hour_entry = g_hour_shifts[hour % HOUR_CACHE_SIZE];
  bool hour_seen = false;
  if (day_seen && cached_shift(hour_entry, hour, TICKS_PER_HOUR, utc, local, &hour_seen))
    return true;
  if (!convert_by_rules(utc, local)) return false;
  SpanShift made = {0, *local - utc, tz_utc_to_local, SPAN_SEEN};
  if (!day_seen) {
    day_entry = made;
    day_entry.key = day + 1;
  } else if (!hour_seen) {
    hour_entry = made;
    hour_entry.key = hour + 1;
  }
  return true;
}

// UTC to local time with the offset in force when the run started.
bool simple_local_time(uint64_t utc, uint64_t* local) {
  uint64_t offset = g_run_clock.local - g_run_clock.utc;  // two's complement of a signed offset
  bool ahead = g_run_clock.local >= g_run_clock.utc;
  uint64_t distance = ahead ? offset : 0 - offset;
  if ((ahead && utc > UINT64_MAX - distance) || (!ahead && utc < distance)) {
    set_last_error(ERROR_INVALID_PARAMETER);
    return false;
  }
  *local = ahead ? utc + distance : utc - distance;
  return true;
}

// Converts `utc` to local time; false (after the message under /!) when no conversion works.
bool local_time(uint64_t utc, uint64_t* local) {
  if (utc <= FILETIME_DAY) {
    set_last_error(ERROR_INVALID_PARAMETER);
  } else {
    if (g_settings.exact_local_conversion) {
      if (precise_local_time(utc, local)) return true;
      if (g_settings.show_hidden_errors)
        print_message("Can not convert to local time. Reverting to /T:L-\n%s\n",
                      format_system_error(last_error()));
    }
    if (simple_local_time(utc, local)) return true;
  }
  if (g_settings.show_hidden_errors)
    print_message("Can not convert to local time: %s\n", format_system_error(last_error()));
  return false;
}

// The marker after the time of day: the field letter in lower case and a blank when several
// fields are shown, else a blank; the letter in upper case when the time stayed unconverted.
// The current-time line has no letter, so its marker is empty where a letter would stand.
size_t start_suffix(char* suffix, char letter, bool converted) {
  bool several = g_settings.time_fields && g_settings.time_fields[0] && g_settings.time_fields[1];
  suffix[0] = '\0';
  if (!converted || several) {
    if (letter == 0) return 0;
    return bounded_format(suffix, SUFFIX_SIZE, "%c ",
                          converted ? ascii_lower(letter) : ascii_upper(letter));
  }
  suffix[0] = ' ';
  suffix[1] = '\0';
  return 1;
}

// Appends the weekday of `time` in the chosen style: its number (0 Sunday) or its name padded
// to the longest name of the table.
void append_weekday(char* suffix, size_t used, uint64_t time) {
  int style = g_settings.weekday_style;
  if (style == 0) return;
  const DayNameTable* table = day_names_for_style(style);
  if (style != WEEKDAY_NUMBER && !table) return;
  SystemTime date;
  bool known = filetime_to_system_time(time, &date);
  if (!known && g_settings.show_hidden_errors)
    print_message("Can not get day of week: %s\n", format_system_error(last_error()));
  char* end = suffix + used;
  size_t room = SUFFIX_SIZE - used;
  if (style == WEEKDAY_NUMBER) {
    if (known)
      bounded_format(end, room, "%u ", static_cast<unsigned>(date.day_of_week));
    else
      bounded_format(end, room, "- ");
    return;
  }
  if (!known) {
    bounded_format(end, room, "%s ", day_name(table, 0));
    return;
  }
  const char* name = day_name(table, date.day_of_week + 1);
  uint32_t length = text_characters(name);
  int padding = length < table->longest ? static_cast<int>(table->longest - length) : 0;
  bounded_format(end, room, "%s%*s ", name, padding, "");
}

// hours, minutes and, as the precision asks, seconds and 100-ns units; then the suffix. Returns
// the length of the text.
size_t format_time_of_day(uint64_t ticks, const char* suffix, char* text, const char* separator,
                          size_t separator_length) {
  if (separator_length > 16) separator_length = 16;  // keeps the pieces inside the text buffer
  size_t used = write_decimal(text, ticks / TICKS_PER_HOUR, 2);
  std::memcpy(text + used, separator, separator_length);
  used += separator_length;
  used += write_decimal(text + used, ticks / TICKS_PER_MINUTE % 60, 2);
  if (g_settings.time_accuracy != ACCURACY_MINUTES) {
    std::memcpy(text + used, separator, separator_length);
    used += separator_length;
    used += write_decimal(text + used, ticks / TICKS_PER_SECOND % 60, 2);
  }
  if (g_settings.time_accuracy == ACCURACY_FRACTION) {
    text[used++] = '.';
    used += write_decimal(text + used, ticks % TICKS_PER_SECOND, 7);
  }
  return bounded_append(text, TIME_TEXT_SIZE, used, suffix);
}

// The year, month and day texts of days rendered lately, by day: the files of a tree share
// their days, a few days in a tree made lately or many over the years, so that a row usually
// finds its date here and skips the calendar split and digits. 4,096 days span more than 11
// years.
struct DayTexts {
  uint64_t key;  // the day count plus 1; 0 before the first date
  char pieces[3][12];
  uint8_t lengths[3];
};
constexpr size_t DAY_TEXT_CACHE = 4096;
DayTexts g_day_texts[DAY_TEXT_CACHE];
static_assert(PIECE_YEAR == 0 && PIECE_MONTH == 1 && PIECE_DAY == 2, "the pieces index the texts");

const DayTexts& day_texts(uint64_t day) {
  DayTexts& texts = g_day_texts[day % DAY_TEXT_CACHE];
  if (texts.key != day + 1) {
    CalendarDate date = day_to_date(day);
    const unsigned values[3] = {date.year, date.month, date.day};
    const int digits[3] = {4, 2, 2};
    for (int piece = PIECE_YEAR; piece <= PIECE_DAY; ++piece)
      texts.lengths[piece] =
          static_cast<uint8_t>(write_decimal(texts.pieces[piece], values[piece], digits[piece]));
    texts.key = day + 1;
  }
  return texts;
}

void emit_calendar_piece(const FieldOut& out, Piece piece, const DayTexts& texts) {
  emit_piece(out, piece, texts.pieces[piece]);
}

void emit_iso_week(const FieldOut& out, uint64_t day, bool dashed) {
  IsoWeekDate week = iso_week_date(day);
  char text[32];
  emit_number(out, PIECE_YEAR, 4, week.year);
  bounded_format(text, sizeof text, dashed ? "-W%02u-%u" : "W%02u%u", week.week, week.weekday);
  emit_piece(out, PIECE_DAY, text);
}

// The date pieces of a day count in the chosen form (a signed count in the delta forms).
void emit_date(const FieldOut& out, uint64_t day, bool negative) {
  int form = g_settings.time_style;
  if (g_settings.delta_days != 0) {
    char text[32];
    long long count = negative ? -static_cast<long long>(day) : static_cast<long long>(day);
    bounded_format(text, sizeof text, "%6lld", count);
    emit_piece(out, PIECE_DAY, text);
    return;
  }
  bool dashed =
      form == FORM_ORDINAL_DASHED || form == FORM_WEEK_DASHED || form == FORM_CALENDAR_DASHED;
  if (form == FORM_ORDINAL || form == FORM_ORDINAL_DASHED) {
    CalendarDate date = day_to_date(day);
    emit_number(out, PIECE_YEAR, 4, date.year);
    if (dashed) emit_separator(out, "-");
    emit_number(out, PIECE_DAY, 3, day_of_year(date));
  } else if (form == FORM_WEEK || form == FORM_WEEK_DASHED) {
    emit_iso_week(out, day, dashed);
  } else if (form == FORM_CALENDAR || form == FORM_CALENDAR_DASHED) {
    const DayTexts& date = day_texts(day);
    emit_calendar_piece(out, PIECE_YEAR, date);
    if (dashed) emit_separator(out, "-");
    emit_calendar_piece(out, PIECE_MONTH, date);
    if (dashed) emit_separator(out, "-");
    emit_calendar_piece(out, PIECE_DAY, date);
  } else {
    const DayTexts& date = day_texts(day);
    int order =
        g_settings.date_order >= 0 && g_settings.date_order <= 2 ? g_settings.date_order : 2;
    for (int i = 0; i < 3; ++i) {
      if (i > 0) emit_separator(out, date_separator());
      emit_calendar_piece(out, DATE_ORDERS[order][i], date);
    }
  }
}

// The stamp, the date in the locale's order and the time of day of a field with slots of its
// own, as one text: the same text and slots as the pieces emitted one by one, at the cost of one
// emission.
struct StampText {
  // The length and pieces first, then the text: a kept stamp is read from its start, and the
  // text is much shorter than its room.
  size_t length;
  TextPiece pieces[5];
  char text[3 * sizeof DayTexts::pieces[0] + 2 * 64 + TIME_TEXT_SIZE + 2];
};

// Lays out the stamp text; false when a separator or the time text is too long for it.
bool make_calendar_stamp(const FieldOut& out, uint64_t day, const char* time_text,
                         size_t time_length, const char* separator, size_t separator_length,
                         StampText* stamp) {
  const DayTexts& date = day_texts(day);
  int order = g_settings.date_order >= 0 && g_settings.date_order <= 2 ? g_settings.date_order : 2;
  if (separator_length > 64 || time_length >= TIME_TEXT_SIZE) return false;
  char* text = stamp->text;
  TextPiece* pieces = stamp->pieces;
  pieces[0] = {out.slots[PIECE_STAMP], 0, 0};
  size_t used = 0;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      std::memcpy(text + used, separator, separator_length);
      used += separator_length;
    }
    Piece piece = DATE_ORDERS[order][i];
    size_t length = date.lengths[piece];
    // The piece's whole room, a copy of fixed length: the text has room for three of them, and
    // what follows the piece's own characters is written over next.
    std::memcpy(text + used, date.pieces[piece], sizeof date.pieces[piece]);
    pieces[1 + i] = {out.slots[piece], static_cast<uint16_t>(used), static_cast<uint16_t>(length)};
    used += length;
  }
  text[used++] = ' ';
  std::memcpy(text + used, time_text, time_length);
  pieces[4] = {out.slots[PIECE_TIME], static_cast<uint16_t>(used),
               static_cast<uint16_t>(time_length)};
  stamp->length = used + time_length;
  pieces[0].length = static_cast<uint16_t>(stamp->length);  // the stamp spans the whole field
  return true;
}

// Stamps made lately for each time group, by their time, and what they were made from: the files
// of a folder often share their minute, and then their stamps are alike. Only the plain forms
// without a weekday are kept; the settings and separators of a stamp are compared (the
// separators by their texts) only once its time matches.
constexpr size_t MAX_CACHED_SEPARATOR = 16;
struct StampForm {
  bool several;  // several time fields shown
  int form;
  int date_order;
  int accuracy;
  bool separator_on;
  char date_separator[MAX_CACHED_SEPARATOR + 1];
  char time_separator[MAX_CACHED_SEPARATOR + 1];
};
struct CachedStamp {
  bool valid;
  uint64_t time;  // the local time cut to the shown precision
  char letter;
  bool converted;
  StampForm form;
  StampText stamp;
};
constexpr size_t STAMP_CACHE_SIZE = 16;
CachedStamp g_stamps[3][STAMP_CACHE_SIZE];

// The form the stamps are made in now; false when stamps are not kept (a weekday, long
// separators).
bool current_stamp_form(StampForm* form, const StampSeparators& separators) {
  if (g_settings.weekday_style != 0) return false;
  size_t date_length = separators.date_length;
  size_t time_length = separators.time_length;
  if (date_length > MAX_CACHED_SEPARATOR || time_length > MAX_CACHED_SEPARATOR) return false;
  *form = {};
  form->several = g_settings.time_fields && g_settings.time_fields[0] && g_settings.time_fields[1];
  form->form = g_settings.time_style;
  form->date_order = g_settings.date_order;
  form->accuracy = g_settings.time_accuracy;
  form->separator_on = g_settings.time_separator_on;
  std::memcpy(form->date_separator, separators.date, date_length);
  std::memcpy(form->time_separator, separators.time, time_length);
  return true;
}

// True when `kept` (at most MAX_CACHED_SEPARATOR characters) is the text `now`.
bool same_separator(const char* kept, const char* now) {
  size_t i = 0;
  for (; i <= MAX_CACHED_SEPARATOR && kept[i] == now[i]; ++i)
    if (now[i] == '\0') return true;
  return false;
}

// True when stamps made in `form` are made alike now.
bool form_holds(const StampForm& form) {
  bool several = g_settings.time_fields && g_settings.time_fields[0] && g_settings.time_fields[1];
  return g_settings.weekday_style == 0 && form.several == several &&
         form.form == g_settings.time_style && form.date_order == g_settings.date_order &&
         form.accuracy == g_settings.time_accuracy &&
         form.separator_on == g_settings.time_separator_on &&
         same_separator(form.date_separator, date_separator()) &&
         same_separator(form.time_separator, time_separator());
}

// The date and time of a field of its own slots in the locale's forms: a stamp made lately when
// it is alike, else laid out anew.
void emit_calendar_stamp(const FieldOut& out, int group, uint64_t local, char letter,
                         bool converted) {
  uint64_t unit = g_settings.time_accuracy == ACCURACY_MINUTES    ? TICKS_PER_MINUTE
                  : g_settings.time_accuracy == ACCURACY_FRACTION ? 1
                                                                  : TICKS_PER_SECOND;
  uint64_t time = local / unit;
  CachedStamp& cached = g_stamps[group][time % STAMP_CACHE_SIZE];
  if (cached.valid && cached.time == time && cached.letter == letter &&
      cached.converted == converted && form_holds(cached.form)) {
    emit_pieces(cached.stamp.text, cached.stamp.length, cached.stamp.pieces, 5);
    return;
  }
  // The marker and weekday only for a stamp made anew: a kept stamp holds them.
  char suffix[SUFFIX_SIZE];
  append_weekday(suffix, start_suffix(suffix, letter, converted), local);
  StampSeparators separators = stamp_separators();
  StampForm form;
  bool kept = current_stamp_form(&form, separators);
  char time_text[TIME_TEXT_SIZE];
  size_t time_length = format_time_of_day(local % FILETIME_DAY, suffix, time_text, separators.time,
                                          separators.time_length);
  uint64_t day = local / FILETIME_DAY;
  StampText& stamp = cached.stamp;
  cached.valid = false;
  if (!make_calendar_stamp(out, day, time_text, time_length, separators.date,
                           separators.date_length, &stamp)) {
    emit_field(out.slots[PIECE_STAMP], "%s", "");
    emit_date(out, day, false);
    emit_separator(out, " ");
    emit_piece(out, PIECE_TIME, time_text);
    return;
  }
  if (kept) {
    cached.time = time;
    cached.letter = letter;
    cached.converted = converted;
    cached.form = form;
    cached.valid = true;
  }
  emit_pieces(stamp.text, stamp.length, stamp.pieces, 5);
}

void emit_raw(const FieldOut& out, uint64_t value, const char* suffix) {
  char text[SUFFIX_SIZE + 24];
  if (g_settings.time_style == FORM_RAW)
    bounded_format(text, sizeof text, "%20lld%s", static_cast<long long>(value), suffix);
  else
    bounded_format(text, sizeof text, "%016llX%s", static_cast<unsigned long long>(value), suffix);
  emit_piece(out, PIECE_YEAR, text);
}

}  // namespace

void render_time(int group, char letter, uint64_t filetime) {
  bool own_slots = group >= 0 && group < 3;
  FieldOut out = {own_slots ? GROUP_SLOTS[group] : nullptr,
                  g_settings.bare || g_settings.path_display == 3};
  uint64_t time = filetime;
  bool converted = g_settings.times_in_utc || local_time(filetime, &time);
  if (!converted) time = filetime;

  // The delta forms show a distance in days, kept as a magnitude and a sign so that every
  // 64-bit time has one.
  uint64_t magnitude = time;
  bool negative = false;
  if (g_settings.delta_days == DELTA_FROM_NOW) {
    uint64_t now = g_settings.times_in_utc ? g_run_clock.utc : g_run_clock.local;
    negative = time > now;
    magnitude = negative ? time - now : now - time;
  } else if (g_settings.delta_days == DELTA_FROM_YEAR) {
    uint32_t year = day_to_date(time / FILETIME_DAY).year;
    magnitude = time - date_to_day(year, 1, 1) * FILETIME_DAY;
  }

  int form = g_settings.time_style;
  char time_text[TIME_TEXT_SIZE];
  // The locale's date forms (all below the raw ones) of a field's own slots go as one text.
  if (own_slots && !out.bare && g_settings.delta_days == 0 && form >= 0 && form < FORM_RAW) {
    emit_calendar_stamp(out, group, magnitude, letter, converted);
    return;
  }
  char suffix[SUFFIX_SIZE];
  append_weekday(suffix, start_suffix(suffix, letter, converted), time);
  if (own_slots) emit_field(out.slots[PIECE_STAMP], "%s", "");
  if (form == FORM_RAW || form == FORM_RAW_HEX) {
    emit_raw(out, negative ? 0 - magnitude : magnitude, suffix);
    return;
  }
  const char* separator = time_separator();
  format_time_of_day(magnitude % FILETIME_DAY, suffix, time_text, separator,
                     std::strlen(separator));
  emit_date(out, magnitude / FILETIME_DAY, negative);
  emit_separator(out, " ");
  emit_piece(out, PIECE_TIME, time_text);
}

void render_time_fields(uint64_t access_time, uint64_t creation_time, uint64_t write_time) {
  if (!g_settings.time_fields) return;
  for (const char* p = g_settings.time_fields; *p; ++p) {
    char letter = ascii_upper(*p);
    if (letter == 'A') render_time(TIME_GROUP_ACCESS, letter, access_time);
    if (letter == 'C') render_time(TIME_GROUP_CREATION, letter, creation_time);
    if (letter == 'W') render_time(TIME_GROUP_WRITE, letter, write_time);
  }
}

void print_current_time() {
  render_time(TIME_GROUP_NONE, 0, g_run_clock.utc);
  emit_field(NO_SLOT, "\n");
}

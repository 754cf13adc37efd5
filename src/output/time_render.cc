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
#include "output/time_local.h"
#include "output/time_stamp.h"
#include "platform/errors.h"
#include "platform/time.h"

namespace {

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

// The values of `delta_days` and `weekday_style`.
constexpr int DELTA_FROM_NOW = 1;
constexpr int DELTA_FROM_YEAR = 2;
constexpr int WEEKDAY_NUMBER = 4;

const int GROUP_SLOTS[3][PIECES] = {
    {ACCESS_YEAR, ACCESS_MONTH, ACCESS_DAY, ACCESS_TIME, ACCESS_STAMP},
    {CREATION_YEAR, CREATION_MONTH, CREATION_DAY, CREATION_TIME, CREATION_STAMP},
    {WRITE_YEAR, WRITE_MONTH, WRITE_DAY, WRITE_TIME, WRITE_STAMP},
};
static_assert(TIME_GROUP_ACCESS == 0 && TIME_GROUP_CREATION == 1 && TIME_GROUP_WRITE == 2,
              "the groups index the slot table");

constexpr size_t SUFFIX_SIZE = MAX_SUFFIX;
constexpr size_t TIME_TEXT_SIZE = SUFFIX_SIZE + 160;

// Where the pieces of one field go: its slots, or no slot at all for the current-time line.
struct FieldOut {
  const int* slots;
  bool bare;
};

// The target of a piece: its slot, NO_SLOT on the current-time line, or SKIP_PIECE for the
// pieces that bare output leaves out of that line.
constexpr int SKIP_PIECE = -100;
int piece_target(const FieldOut& out, TimePiece piece) {
  if (out.slots) return out.slots[piece];
  return !out.bare || piece == PIECE_YEAR ? NO_SLOT : SKIP_PIECE;
}

void emit_piece(const FieldOut& out, TimePiece piece, const char* text) {
  int target = piece_target(out, piece);
  if (target != SKIP_PIECE) emit_field(target, "%s", text);
}

// A number piece with at least `digits` digits.
void emit_number(const FieldOut& out, TimePiece piece, int digits, unsigned value) {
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

bool several_fields() {
  return g_settings.time_fields && g_settings.time_fields[0] && g_settings.time_fields[1];
}

// The marker after the time of day: the field letter in lower case and a blank when several
// fields are shown, else a blank; the letter in upper case when the time stayed unconverted.
// The current-time line has no letter, so its marker is empty where a letter would stand.
// Returns its length.
inline size_t write_marker(char* suffix, char letter, bool converted, bool several) {
  if (!converted || several) {
    if (letter == 0) {
      suffix[0] = '\0';
      return 0;
    }
    suffix[0] = converted ? ascii_lower(letter) : ascii_upper(letter);
    suffix[1] = ' ';
    suffix[2] = '\0';
    return 2;
  }
  suffix[0] = ' ';
  suffix[1] = '\0';
  return 1;
}

// The marker of a field as the time list in force asks.
size_t start_suffix(char* suffix, char letter, bool converted) {
  return write_marker(suffix, letter, converted, several_fields());
}

// Appends the weekday of `time` in the chosen style: its number (0 Sunday) or its name padded
// to the longest name of the table. Returns the length of the suffix.
size_t append_weekday(char* suffix, size_t used, uint64_t time) {
  int style = g_settings.weekday_style;
  if (style == 0) return used;
  const DayNameTable* table = day_names_for_style(style);
  if (style != WEEKDAY_NUMBER && !table) return used;
  SystemTime date;
  bool known = filetime_to_system_time(time, &date);
  if (!known && g_settings.show_hidden_errors)
    print_message("Can not get day of week: %s\n", format_system_error(last_error()));
  char* end = suffix + used;
  size_t room = SUFFIX_SIZE - used;
  if (style == WEEKDAY_NUMBER) {
    if (known) return used + bounded_format(end, room, "%u ", unsigned{date.day_of_week});
    return used + bounded_format(end, room, "- ");
  }
  if (!known) return used + bounded_format(end, room, "%s ", day_name(table, 0));
  const char* name = day_name(table, date.day_of_week + 1);
  uint32_t length = text_characters(name);
  int padding = length < table->longest ? static_cast<int>(table->longest - length) : 0;
  return used + bounded_format(end, room, "%s%*s ", name, padding, "");
}

// hours, minutes and, as the precision asks, seconds and 100-ns units; then the suffix. Returns
// the length of the text.
size_t format_time_of_day(uint64_t ticks, const char* suffix, char* text, const char* separator,
                          size_t separator_length) {
  // Keeps the pieces inside the text buffer.
  if (separator_length > MAX_STAMP_SEPARATOR) separator_length = MAX_STAMP_SEPARATOR;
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

void emit_calendar_piece(const FieldOut& out, TimePiece piece, const DayTexts& texts) {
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
    const TimePiece* order = date_order_pieces(g_settings.date_order);
    for (int i = 0; i < 3; ++i) {
      if (i > 0) emit_separator(out, date_separator());
      emit_calendar_piece(out, order[i], date);
    }
  }
}

// The stamp form of the settings in force; nullptr when the date separator is too long for it.
[[gnu::always_inline]] inline const StampForm* form_in_force() {
  return stamp_form(g_settings.date_order, g_settings.time_accuracy, date_separator(),
                    time_separator());
}

// A stamp whose date separator is too long for one text: its pieces one by one, with the same
// text and slots.
[[gnu::noinline]] void emit_stamp_in_pieces(const int* slots, uint64_t local, const char* suffix) {
  FieldOut out = {slots, false};
  char time_text[TIME_TEXT_SIZE];
  const char* separator = time_separator();
  format_time_of_day(local % FILETIME_DAY, suffix, time_text, separator, std::strlen(separator));
  emit_field(slots[PIECE_STAMP], "%s", "");
  emit_date(out, local / FILETIME_DAY, false);
  emit_separator(out, " ");
  emit_piece(out, PIECE_TIME, time_text);
}

// The stamp with the weekday in its suffix, or in pieces: the suffix is made in full.
[[gnu::noinline]] void emit_stamp_with_suffix(const StampForm* form, const int* slots,
                                              uint64_t local, char letter, bool converted) {
  char suffix[SUFFIX_SIZE];
  size_t length = append_weekday(suffix, start_suffix(suffix, letter, converted), local);
  if (form)
    emit_stamp(*form, slots, local, suffix, length);
  else
    emit_stamp_in_pieces(slots, local, suffix);
}

// Whether the fields of their own slots go as stamps: the locale's date forms (all below the raw
// ones), neither bare nor a delta.
bool fields_go_as_stamps() {
  int form = g_settings.time_style;
  return !g_settings.bare && g_settings.path_display != 3 && g_settings.delta_days == 0 &&
         form >= 0 && form < FORM_RAW;
}

// The stamp form for fields of their own slots when each goes as a stamp whose suffix is its
// marker alone; nullptr when the settings ask for another form or a weekday.
const StampForm* plain_stamp_form() {
  if (!fields_go_as_stamps() || g_settings.weekday_style != 0) return nullptr;
  return form_in_force();
}

void emit_raw(const FieldOut& out, uint64_t value, const char* suffix) {
  char text[SUFFIX_SIZE + 24];
  if (g_settings.time_style == FORM_RAW)
    bounded_format(text, sizeof text, "%20lld%s", static_cast<long long>(value), suffix);
  else
    bounded_format(text, sizeof text, "%016llX%s", static_cast<unsigned long long>(value), suffix);
  emit_piece(out, PIECE_YEAR, text);
}

// A time field in any form but a stamp of its own slots, piece by piece.
[[gnu::noinline]] void render_time_in_pieces(int group, char letter, uint64_t filetime) {
  bool own_slots = group >= 0 && group < 3;
  FieldOut out = {own_slots ? GROUP_SLOTS[group] : nullptr,
                  g_settings.bare || g_settings.path_display == 3};
  uint64_t time = filetime;
  bool converted = g_settings.times_in_utc || to_local_time(filetime, &time);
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

// One time field whose form plain_stamp_form does not give: `letter` is the field's letter of
// the time list ('A', 'C', 'W', or 0 for the current-time line) and `filetime` the time in UTC.
// A field of its own slots still goes as one stamp where the settings allow (with its weekday,
// or piece by piece when the date separator is too long for a stamp). Conversion and weekday
// failures are reported only under /! and show the unconverted time with the letter in upper
// case, or the placeholder day name.
void render_time(int group, char letter, uint64_t filetime) {
  if (group < 0 || group > 2 || !fields_go_as_stamps()) {
    render_time_in_pieces(group, letter, filetime);
    return;
  }
  uint64_t time = filetime;
  bool converted = g_settings.times_in_utc || to_local_time(filetime, &time);
  emit_stamp_with_suffix(form_in_force(), GROUP_SLOTS[group], converted ? time : filetime, letter,
                         converted);
}

}  // namespace

[[gnu::flatten]] void render_time_fields(uint64_t access_time, uint64_t creation_time,
                                         uint64_t write_time) {
  const char* fields = g_settings.time_fields;
  if (!fields) return;
  // The form is decided once for the fields of a row: each goes as a stamp whose suffix is its
  // marker alone, or through render_time.
  const StampForm* form = plain_stamp_form();
  bool several = fields[0] && fields[1];
  for (const char* p = fields; *p; ++p) {
    char letter = ascii_upper(*p);
    int group = letter == 'A'   ? TIME_GROUP_ACCESS
                : letter == 'C' ? TIME_GROUP_CREATION
                : letter == 'W' ? TIME_GROUP_WRITE
                                : TIME_GROUP_NONE;
    if (group == TIME_GROUP_NONE) continue;
    uint64_t time = group == TIME_GROUP_ACCESS     ? access_time
                    : group == TIME_GROUP_CREATION ? creation_time
                                                   : write_time;
    if (!form) {
      render_time(group, letter, time);
      continue;
    }
    uint64_t local = time;
    bool converted = g_settings.times_in_utc || to_local_time(time, &local);
    char marker[3];
    size_t marker_length = write_marker(marker, letter, converted, several);
    emit_stamp(*form, GROUP_SLOTS[group], converted ? local : time, marker, marker_length);
  }
}

void print_current_time() {
  render_time(TIME_GROUP_NONE, 0, g_run_clock.utc);
  emit_field(NO_SLOT, "\n");
}

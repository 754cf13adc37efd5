/*
 * Fills the global formats and day-name tables from a LocaleSource, the platform's or one the
 * caller supplies. Each set-up releases the earlier one, reads the date order and separators with
 * their defaults, then builds the short, shortest and full day names in that order, because the
 * shortest table may borrow the short one's block. Texts are counted blocks owned by these globals
 * until release_locale frees them.
 */
#include "control/locale_setup.h"

#include <cstring>

#include "cmdline/settings.h"
#include "control/memory.h"
#include "platform/locale.h"

// The same empty state that release_locale leaves, so the first set-up can release before anything
// was read.
LocaleFormats g_locale_formats = {-1, nullptr, nullptr, nullptr, 0};
DayNameTable g_short_day_names = {nullptr, 0};
DayNameTable g_shortest_day_names = {nullptr, 0};
DayNameTable g_full_day_names = {nullptr, 0};

namespace {

// In FILETIME ticks of 100 ns: 86400 seconds x 10000000.
constexpr uint64_t ONE_DAY = 864000000000ULL;

const LocaleSource PLATFORM_SOURCE = {locale_info, format_locale_date, system_time_as_filetime};

// A counted copy of a locale text, or nullptr when the locale gives none (or an empty one).
char* read_text(const LocaleSource* source, uint32_t item) {
  // A call without a buffer asks for the size, and the second call fills a block of that size.
  int length = source->info(item, nullptr, 0);
  if (length <= 0) return nullptr;
  char* text = static_cast<char*>(counted_alloc_zeroed(static_cast<size_t>(length)));
  if (source->info(item, text, length) <= 0 || text[0] == '\0') {
    counted_free(text);
    return nullptr;
  }
  return text;
}

// The default is duplicated too, so release_locale can free the result whichever way it came.
char* text_or_default(const LocaleSource* source, uint32_t item, const char* fallback) {
  char* text = read_text(source, item);
  return text ? text : counted_strdup(fallback);
}

// The order as an unsigned decimal number; -1 unless it is 0, 1 or 2.
int read_date_order(const LocaleSource* source) {
  char* text = read_text(source, LOCALE_DATE_ORDER);
  if (!text) return -1;
  int order = -1;
  // Signs, blanks and other characters give -1; read_text has already turned an empty text into
  // nullptr.
  if (std::strspn(text, "0123456789") == std::strlen(text)) {
    unsigned long value = 0;
    // Stopping once the value reaches 10 prevents overflow on long digit strings: "12" ends at 12
    // and is refused, while "01" gives 1.
    for (const char* p = text; *p && value < 10; ++p) value = value * 10 + (*p - '0');
    if (value <= 2) order = static_cast<int>(value);
  }
  counted_free(text);
  return order;
}

char* slot_of(DayNameTable* table, int slot) {
  return table->names + slot * DAY_NAME_SIZE;
}

// Reads Monday to Saturday into slots 2 to 7 and Sunday into slot 1; false when Monday cannot
// be read. `first_item` is the locale item of Monday.
bool read_day_names(const LocaleSource* source, DayNameTable* table, uint32_t first_item) {
  for (int day = 0; day < LOCALE_DAYS; ++day) {
    // Day 0 (Monday) goes to slot 2, day 5 (Saturday) to slot 7 and day 6 (Sunday) to slot 1.
    char* slot = slot_of(table, day == 6 ? 1 : day + 2);
    if (source->info(first_item + static_cast<uint32_t>(day), slot, DAY_NAME_SIZE) > 0) continue;
    // A failed read may leave part of a name behind. A later day that fails just stays empty; only
    // Monday's failure makes the caller use its fallback.
    std::memset(slot, 0, DAY_NAME_SIZE);
    if (day == 0) return false;
  }
  return true;
}

// Names each day by formatting seven consecutive dates from today with `picture`.
void format_day_names(const LocaleSource* source, DayNameTable* table, const char* picture) {
  // The starting weekday does not matter, since seven dates in a row hit each of slots 1 to 7
  // once.
  uint64_t day = source->now();
  for (int i = 0; i < LOCALE_DAYS; ++i, day += ONE_DAY) {
    SystemTime date;
    if (!filetime_to_system_time(day, &date)) continue;
    char* slot = slot_of(table, date.day_of_week + 1);
    if (source->format_date(&date, picture, slot, DAY_NAME_SIZE) <= 0)
      std::memset(slot, 0, DAY_NAME_SIZE);
  }
}

void measure(DayNameTable* table) {
  table->longest = 0;
  for (int slot = 1; slot < DAY_NAME_SLOTS; ++slot) {
    uint32_t length = text_characters(slot_of(table, slot));
    if (length > table->longest) table->longest = length;
  }
  // The cap of 127 keeps the last byte of slot 0 zero, so its row of "?" stays terminated. This
  // relies on the block having been zero-filled.
  if (table->longest > DAY_NAME_SIZE - 1) table->longest = DAY_NAME_SIZE - 1;
  std::memset(slot_of(table, 0), '?', table->longest);
}

void fill_table(const LocaleSource* source, DayNameTable* table, uint32_t first_item,
                const char* picture) {
  table->names = static_cast<char*>(counted_alloc_zeroed(DAY_NAME_SLOTS * DAY_NAME_SIZE));
  if (!read_day_names(source, table, first_item)) format_day_names(source, table, picture);
  measure(table);
}

}  // namespace

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "é", stored as C3 A9, counts
// as 1.
uint32_t text_characters(const char* text) {
  uint32_t count = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if ((*p & 0xC0) != 0x80) ++count;
  return count;
}

void set_up_locale() {
  load_user_locale();
  set_up_locale_from(&PLATFORM_SOURCE);
}

void set_up_locale_from(const LocaleSource* source) {
  release_locale();
  g_locale_formats.date_order = read_date_order(source);
  // The settings get a usable order, while the formats keep -1 to show that the locale gave none.
  g_settings.date_order = g_locale_formats.date_order >= 0 ? g_locale_formats.date_order : 2;
  g_locale_formats.date_separator = text_or_default(source, LOCALE_DATE_SEPARATOR, "/");
  g_locale_formats.time_separator = text_or_default(source, LOCALE_TIME_SEPARATOR, ":");
  g_locale_formats.decimal_separator = text_or_default(source, LOCALE_DECIMAL_SEPARATOR, ".");
  g_locale_formats.decimal_separator_length = text_characters(g_locale_formats.decimal_separator);

  fill_table(source, &g_short_day_names, LOCALE_SHORT_DAY_NAME_1, "ddd");
  // Not done with fill_table, because missing names here are replaced by the short table and not
  // by formatted dates.
  g_shortest_day_names.names =
      static_cast<char*>(counted_alloc_zeroed(DAY_NAME_SLOTS * DAY_NAME_SIZE));
  if (read_day_names(source, &g_shortest_day_names, LOCALE_SHORTEST_DAY_NAME_1)) {
    measure(&g_shortest_day_names);
  } else {
    counted_free(g_shortest_day_names.names);
    // Copies the pointer and the measured width, so the short table must be complete by now.
    g_shortest_day_names = g_short_day_names;
  }
  fill_table(source, &g_full_day_names, LOCALE_DAY_NAME_1, "dddd");
}

void release_locale() {
  counted_free(g_locale_formats.date_separator);
  counted_free(g_locale_formats.time_separator);
  counted_free(g_locale_formats.decimal_separator);
  g_locale_formats = {-1, nullptr, nullptr, nullptr, 0};
  // A shared block is freed once, through the short table below.
  if (g_shortest_day_names.names != g_short_day_names.names)
    counted_free(g_shortest_day_names.names);
  counted_free(g_short_day_names.names);
  counted_free(g_full_day_names.names);
  g_short_day_names = g_shortest_day_names = g_full_day_names = {nullptr, 0};
}

const char* day_name(const DayNameTable* table, int slot) {
  if (!table->names || slot < 0 || slot >= DAY_NAME_SLOTS) return "";
  return table->names + slot * DAY_NAME_SIZE;
}

const DayNameTable* day_names_for_style(int weekday_style) {
  switch (weekday_style) {
    case 1:
      return &g_shortest_day_names;
    case 2:
      return &g_short_day_names;
    case 3:
      return &g_full_day_names;
    default:
      return nullptr;
  }
}

void clear_time_separator() {
  // Only the first byte is cleared: the block stays allocated for release_locale to free.
  if (g_locale_formats.time_separator) g_locale_formats.time_separator[0] = '\0';
}

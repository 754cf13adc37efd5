// The user's regional texts, read once at start-up: date order and separators, the decimal
// separator and the three tables of day names. Everything else only reads them.
#pragma once
#include <cstdint>

#include "platform/time.h"

struct LocaleFormats {
  int date_order;           // 0 month-day-year, 1 day-month-year, 2 year-month-day, -1 none
  char* date_separator;     // counted; "/" when the locale gives none
  char* time_separator;     // counted; ":" when the locale gives none; emptied by /T:I:T
  char* decimal_separator;  // counted; "." when the locale gives none
  uint32_t decimal_separator_length;  // in characters
};
extern LocaleFormats g_locale_formats;

// Eight names of DAY_NAME_SIZE bytes each: slot 0 a placeholder of "?" as wide as the longest
// name, slot 1 Sunday, slot 2 Monday ... slot 7 Saturday (the day-of-week number plus one).
constexpr int DAY_NAME_SLOTS = 8;
constexpr int DAY_NAME_SIZE = 128;
struct DayNameTable {
  char* names;       // one counted, zero-filled block of DAY_NAME_SLOTS x DAY_NAME_SIZE bytes
  uint32_t longest;  // characters of the longest of slots 1 to 7
};
// The shortest table is the short table (the same block) when the locale has no shortest names.
extern DayNameTable g_short_day_names;
extern DayNameTable g_shortest_day_names;
extern DayNameTable g_full_day_names;

// Where the texts come from. `info` and `format_date` follow locale_info and format_locale_date
// of the platform; `now` gives the current UTC FILETIME.
struct LocaleSource {
  int (*info)(uint32_t item, char* buffer, int size);
  int (*format_date)(const SystemTime* date, const char* picture, char* buffer, int size);
  uint64_t (*now)();
};

// Reads the user's locale from the environment and fills the formats and the day-name tables;
// `g_settings.date_order` starts from the locale's order (year-month-day when it gives none).
// Texts the locale does not give take their defaults; out of memory ends the run.
void set_up_locale();
// The same from another source (any earlier set-up is released first).
void set_up_locale_from(const LocaleSource* source);
// Releases the separators and the tables (the shared short/shortest block once).
void release_locale();

// The name in `slot` (0 to 7) of a table; "" for a table that was never filled.
const char* day_name(const DayNameTable* table, int slot);
// The table that a weekday display shows: 1 shortest, 2 short, 3 full names; nullptr otherwise.
const DayNameTable* day_names_for_style(int weekday_style);
// Times without separators (/T:I:T): the time separator becomes empty.
void clear_time_separator();
// The number of characters (UTF-8 sequences) of a text.
uint32_t text_characters(const char* text);

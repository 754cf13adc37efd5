// Small value readers shared by the option handlers: decimal numbers that never overflow,
// exact word comparisons and the replacement of an owned text setting.
#pragma once
#include <cstdint>

inline bool is_decimal_digit(char c) {
  return c >= '0' && c <= '9';
}

// Reads the decimal digits at *cursor (none is 0), advancing past them; a value above `limit`
// becomes `limit`, so that no number overflows.
uint64_t read_decimal(const char** cursor, uint64_t limit);

// Reads a whole value of digits only into *out (saturated at `limit`). Returns false for an empty
// value or one with any other character.
bool read_whole_decimal(const char* text, uint64_t limit, uint64_t* out);

// True when `value` is exactly one of the letters in `letters`, compared without regard to case;
// *index is the letter's position.
bool single_letter_of(const char* value, const char* letters, int* index);

// Replaces the owned text of a setting by a counted copy of `text` (or nothing for nullptr),
// releasing the old one (the built-in sort order and time fields are never released).
void replace_owned_text(char** field, const char* text);

// Adds a time-field letter (A, C or W) to the shown time fields unless it is listed already.
void add_shown_time_field(char letter);

// True when the owned text of a setting reads `text` (a missing text reads as "").
bool owned_text_is(const char* field, const char* text);

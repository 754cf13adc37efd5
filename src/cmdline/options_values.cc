/*
 * Reads option values as numbers or letters and rewrites text settings held as counted copies. The
 * numeric readers share one saturating digit loop. Both functions that replace a text may find a
 * built-in default in the field, which they recognise by its address and must not free.
 */
#include "cmdline/options_values.h"

#include <cstring>

#include "cmdline/settings.h"
#include "control/ascii.h"
#include "control/memory.h"

uint64_t read_decimal(const char** cursor, uint64_t limit) {
  uint64_t value = 0;
  const char* p = *cursor;
  for (; is_decimal_digit(*p); ++p) {
    unsigned digit = static_cast<unsigned>(*p - '0');
    // Testing the digit first keeps limit - digit from wrapping below zero. With limit 255, "256"
    // reaches the 6 with value 25, which exceeds (255 - 6) / 10 = 24, so the result becomes 255
    // and stays there.
    value = (digit > limit || value > (limit - digit) / 10) ? limit : value * 10 + digit;
  }
  *cursor = p;
  return value;
}

bool read_whole_decimal(const char* text, uint64_t limit, uint64_t* out) {
  if (!is_decimal_digit(*text)) return false;
  const char* p = text;
  *out = read_decimal(&p, limit);
  return *p == '\0';
}

bool single_letter_of(const char* value, const char* letters, int* index) {
  if (!value || !value[0] || value[1]) return false;
  const char* found = std::strchr(letters, ascii_upper(value[0]));
  if (!found) return false;
  *index = static_cast<int>(found - letters);
  return true;
}

void replace_owned_text(char** field, const char* text) {
  char* old = *field;
  *field = text ? counted_strdup(text) : nullptr;
  // Released only after the copy is made, so `text` may point into the old text.
  if (old != DEFAULT_SORT_ORDER && old != DEFAULT_TIME_FIELDS) counted_free(old);
}

void add_shown_time_field(char letter) {
  letter = ascii_upper(letter);
  const char* fields = g_settings.time_fields ? g_settings.time_fields : "";
  for (const char* p = fields; *p; ++p)
    if (ascii_upper(*p) == letter) return;
  size_t length = std::strlen(fields);
  char* grown = static_cast<char*>(counted_alloc_zeroed(length + 2));
  std::memcpy(grown, fields, length);
  grown[length] = letter;
  if (g_settings.time_fields != DEFAULT_TIME_FIELDS) counted_free(g_settings.time_fields);
  g_settings.time_fields = grown;
}

bool owned_text_is(const char* field, const char* text) {
  return std::strcmp(field ? field : "", text) == 0;
}

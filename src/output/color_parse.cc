/*
 * Reads a colour text into one attribute value. parse_color tries three readings in order: the
 * word DEF, one or two hexadecimal digits, then words separated by blanks, which word_is and
 * colour_word recognise. base_color gives the value of DEF and also the background when the words
 * name none.
 */
#include "output/color_parse.h"

#include <cstdio>
#include <cstring>

#include "cmdline/settings.h"
#include "control/ascii.h"
#include "control/console_output.h"
#include "control/failure.h"

namespace {

enum TraceId : unsigned { TRACE_COLOR = 60 };

struct ColorWord {
  const char* name;
  uint16_t value;
};
const ColorWord COLOR_WORDS[] = {
    {"BLACK", 0}, {"BLUE", 1},    {"GREEN", 2},  {"CYAN", 3},
    {"RED", 4},   {"MAGENTA", 5}, {"YELLOW", 6}, {"WHITE", 7},
};

// A colour word by its whole name or its first three letters; -1 when it is none.
int colour_word(const char* word, size_t length) {
  for (const ColorWord& c : COLOR_WORDS) {
    size_t full = std::strlen(c.name);
    bool whole = length == full;
    bool short_form = length == 3;
    // Only the full length or three letters can match, so "GRE" and "GREEN" are green but "GREE"
    // is nothing. No name is shorter than three, which keeps c.name[i] inside the name.
    if (!whole && !short_form) continue;
    bool same = true;
    for (size_t i = 0; i < length && same; ++i) same = ascii_upper(word[i]) == c.name[i];
    if (same) return c.value;
  }
  return -1;
}

// Only the word is folded, so name must be given in upper case.
bool word_is(const char* word, size_t length, const char* name) {
  if (std::strlen(name) != length) return false;
  for (size_t i = 0; i < length; ++i)
    if (ascii_upper(word[i]) != name[i]) return false;
  return true;
}

// One or two hexadecimal digits and nothing else ("4F"); a sign or a blank is no digit.
bool read_hex_color(const char* text, unsigned* out) {
  size_t length = std::strlen(text);
  if (length < 1 || length > 2) return false;
  unsigned value = 0;
  for (size_t i = 0; i < length; ++i) {
    char c = ascii_upper(text[i]);
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<unsigned>(c - 'A' + 10);
    else
      return false;
    // "4F" gives 4, then 4 * 16 + 15 = 0x4F.
    value = value * 16 + digit;
  }
  *out = value;
  return true;
}

uint16_t base_color() {
  return g_settings.default_color == COLOR_UNSET ? 0x07 : g_settings.default_color;
}

}  // namespace

bool parse_color(const char* text, uint16_t* out) {
  uint16_t value = 0;
  if (strcasecmp_ascii(text, "DEF") == 0) {
    value = base_color();
  } else {
    unsigned hex = 0;
    // Digits can go first because no colour word or keyword consists of one or two hexadecimal
    // digits; "ON" fails here and reaches the word loop.
    if (read_hex_color(text, &hex)) {
      value = static_cast<uint16_t>(hex);
    } else {
      bool background = false;
      bool saw_on = false;
      uint16_t fg = 0, bg = 0;
      const char* p = text;
      for (;;) {
        while (*p == ' ') ++p;
        if (!*p) break;
        const char* word = p;
        while (*p && *p != ' ') ++p;
        size_t n = static_cast<size_t>(p - word);
        // Bound anew for each word, so "ON" takes effect from the word after it.
        uint16_t& side = background ? bg : fg;
        int colour = colour_word(word, n);
        if (word_is(word, n, "ON")) {
          background = saw_on = true;
        } else if (word_is(word, n, "BRIGHT") || word_is(word, n, "BRI")) {
          side |= 8;
        } else if (colour >= 0) {
          // Values are combined by OR, which lets "BRIGHT" stand before or after its colour:
          // "bright white on red" gives 0xF and 4, hence 0x4F.
          side |= static_cast<uint16_t>(colour);
        } else {
          print_message("Unknown color: %.*s (in %s)\n", static_cast<int>(n), word, text);
          fatal_exit();
        }
      }
      // Without "ON" the background of the base colour is kept: with a default of 0x1F, "red"
      // gives 0x14.
      if (!saw_on) bg = static_cast<uint16_t>((base_color() >> 4) & 0x0F);
      value = static_cast<uint16_t>(fg | (bg << 4));
    }
  }
  if (g_settings.trace) std::printf("%5u>%04X is \"%s\"\n", TRACE_COLOR, value, text);
  *out = value;
  return true;
}

#include "output/color_console.h"

#include <cstdio>
#include <cstring>

#include "cmdline/settings.h"
#include "control/console_output.h"
#include "output/color_table.h"
#include "platform/console.h"

namespace {

uint16_t g_current_color = COLOR_UNSET;
// False once the output may have lost what was written to it: the next colour is written
// whatever it is.
bool g_color_known = true;

// Until a colour is set, the output shows what it showed at start.
uint16_t color_in_force() {
  if (g_current_color != COLOR_UNSET) return g_current_color;
  return g_output.console_available ? g_output.console.attributes : 0x07;
}

// The colour the terminal on standard output showed at start. The ANSI codes cannot bring it
// back (after "1;" the intensity stays on), so it is written as the terminal's own reset.
bool terminal_start_colour(uint16_t attributes) {
  return !g_output.redirected && g_output.console_available &&
         attributes == g_output.console.attributes;
}

// False when no colour can be written at all in this run: colouring off, no colour table, or
// output redirected without ANSI mode.

// The ANSI sequence of every attribute byte, made once at compile time: every coloured row
// writes two of them.
struct AnsiSequence {
  char text[12];
  uint8_t length;
};
struct AnsiSequences {
  AnsiSequence of[256];
};

constexpr AnsiSequence make_sequence(unsigned attributes) {
  // The console's bit order (blue 1, green 2, red 4) against the SGR order (red 1, green 2,
  // blue 4).
  constexpr char SGR_ORDER[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};
  AnsiSequence sequence = {};
  uint8_t n = 0;
  sequence.text[n++] = 27;
  sequence.text[n++] = '[';
  if (attributes & 8) {
    sequence.text[n++] = '1';
    sequence.text[n++] = ';';
  }
  sequence.text[n++] = '3';
  sequence.text[n++] = SGR_ORDER[attributes & 7];
  sequence.text[n++] = ';';
  sequence.text[n++] = '4';
  sequence.text[n++] = SGR_ORDER[(attributes >> 4) & 7];
  sequence.text[n++] = 'm';
  sequence.length = n;
  return sequence;
}

constexpr AnsiSequences make_sequences() {
  AnsiSequences table = {};
  for (unsigned a = 0; a < 256; ++a) table.of[a] = make_sequence(a);
  return table;
}
constexpr AnsiSequences ANSI_SEQUENCES = make_sequences();

// Writes the colour unless one of set_color's reasons says no; a restore after the last one
// is refused by the callers.
void apply_color(uint16_t attributes) {
  if (!colors_writable() || attributes == COLOR_UNSET) return;
  if (g_color_known && attributes == color_in_force()) return;
  if (g_settings.ansi_colors && !terminal_start_colour(attributes)) {
    const AnsiSequence& sequence = ANSI_SEQUENCES.of[attributes & 0xFF];
    std::fwrite(sequence.text, 1, sequence.length, stdout);
  } else if (!g_output.stdout_to_file) {
    // The terminal's colours belong to the terminal: a file that took over standard output
    // gets escape sequences only under /R:*ANSI.
    set_console_attributes(stdout, attributes);
  }
  g_current_color = attributes;
  g_color_known = true;
}

bool restore_allowed() {
  return g_settings.ansi_colors ||
         (g_output.color_restore_due && !g_output.redirected && g_output.console_available);
}

}  // namespace

bool colors_writable() {
  if (g_settings.color_disabled || color_table_empty()) return false;
  return !g_output.redirected || g_settings.ansi_colors;
}

size_t ansi_color_sequence(uint16_t attributes, char* out, size_t size) {
  const AnsiSequence& sequence = ANSI_SEQUENCES.of[attributes & 0xFF];
  if (size > 0) {
    size_t kept = sequence.length < size ? sequence.length : size - 1;
    std::memcpy(out, sequence.text, kept);
    out[kept] = '\0';
  }
  return sequence.length;
}

void set_color(uint16_t attributes) {
  if (!g_output.color_restore_due) return;
  apply_color(attributes);
}

void reset_color() {
  // Every row ends with a reset: without any colour to write it needs no lock.
  if (!colors_writable()) return;
  std::lock_guard<std::mutex> hold(console_lock);
  if (restore_allowed()) set_color(g_settings.default_color);
}

void restore_color_and_stop_restores() {
  std::lock_guard<std::mutex> hold(console_lock);
  if (g_output.color_restore_due) {
    g_output.color_restore_due = false;
    if ((!g_output.redirected || g_settings.ansi_colors) && g_output.console_available) {
      g_color_known = false;
      apply_color(g_settings.default_color);
    }
  }
  std::fflush(stdout);
}

void forget_current_color() {
  g_color_known = false;
}

bool ansi_rows_settled() {
  std::lock_guard<std::mutex> hold(console_lock);
  uint16_t standard = g_settings.default_color;
  return g_settings.ansi_colors && colors_writable() && g_output.color_restore_due &&
         standard != COLOR_UNSET && g_color_known && color_in_force() == standard &&
         (g_output.redirected || !g_output.console_available);
}

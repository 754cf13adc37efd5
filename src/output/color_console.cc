#include "output/color_console.h"

#include <cstdio>

#include "cmdline/settings.h"
#include "control/console_output.h"
#include "platform/console.h"

static uint16_t g_current_color = COLOR_UNSET;
static int g_color_table_entries = 0;

int color_table_size() { return g_color_table_entries; }
void set_color_table_size(int entries) { g_color_table_entries = entries; }

// ANSI output writes SGR codes built from the red, green and blue bits.
static void write_ansi(uint16_t attributes) {
  static const unsigned ANSI_ORDER[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // console bits -> SGR index
  unsigned fg = ANSI_ORDER[attributes & 7];
  unsigned bg = ANSI_ORDER[(attributes >> 4) & 7];
  std::printf("%c[%s%u;%um", 27, (attributes & 8) ? "1;" : "", 30 + fg, 40 + bg);
}

void set_color(uint16_t attributes) {
  if (g_settings.color_disabled || g_color_table_entries == 0) return;
  if (g_output.redirected && !g_settings.ansi_colors) return;
  if (attributes == g_current_color) return;
  if (g_settings.ansi_colors)
    write_ansi(attributes);
  else
    set_console_attributes(stdout, attributes);
  g_current_color = attributes;
}

static bool restore_allowed() {
  return g_settings.ansi_colors ||
         (g_output.color_restore_due && !g_output.redirected && g_output.console_available);
}

void reset_color() {
  std::lock_guard<std::mutex> hold(console_lock);
  if (restore_allowed()) set_color(g_settings.default_color);
}

void restore_color_and_stop_restores() {
  std::lock_guard<std::mutex> hold(console_lock);
  g_output.color_restore_due = false;
  if ((!g_output.redirected || g_settings.ansi_colors) && g_output.console_available)
    set_color(g_settings.default_color);
  std::fflush(stdout);
}

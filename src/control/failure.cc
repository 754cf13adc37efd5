/*
 * Turns failures into messages and ends the process. A usage error prints the banner, the current
 * help table and its message, then leaves with status 3; a fatal error first gives the console its
 * colour back, then terminates abnormally or, in orderly mode, takes the same pause and status.
 * The help table and the hint are stored as bare pointers, so what they point to must stay valid
 * until the exit.
 */
#include "control/failure.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cmdline/help_tables.h"
#include "cmdline/settings.h"
#include "control/console_output.h"
#include "control/memory.h"
#include "control/version.h"
#include "output/color_console.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/process.h"

static char* g_last_error_text = nullptr;
static bool g_banner_due = true;
static const char* const* g_help_table = BRIEF_HELP_TABLE;
static int g_help_wrap_width = 0;
static const char* (*g_usage_hint)() = nullptr;

void set_usage_hint(const char* (*hint)()) {
  g_usage_hint = hint;
}

const char* format_system_error(uint32_t code) {
  // A code without a text of its own still gets a readable message.
  static char unknown[64];
  const char* text = system_error_text(code);
  if (!text) {
    std::snprintf(unknown, sizeof unknown, "Unknown error %u.", code);
    text = unknown;
  }
  size_t length = std::strlen(text);
  while (length && std::isspace(static_cast<unsigned char>(text[length - 1]))) --length;
  counted_free(g_last_error_text);
  // The suffix takes 17 bytes with its terminator (" (Code ", eight hex digits, ")"), so 32 leaves
  // room.
  size_t size = length + 32;
  g_last_error_text = static_cast<char*>(counted_alloc(size));
  // Without memory the caller still gets the plain text, untrimmed and without the code. The
  // zeroing allocator would end the run here instead.
  if (!g_last_error_text) return text;
  std::snprintf(g_last_error_text, size, "%.*s (Code %08X)", static_cast<int>(length), text, code);
  return g_last_error_text;
}

void pause_before_exit() {
  int mode = g_settings.pause_at_exit;
  // Mode 1 pauses in every case, mode 0 only under a debugger, and other values skip the prompt.
  if (mode == 1 || (mode == 0 && debugger_present())) {
    std::fputs("Press any key to exit", stdout);
    std::fflush(stdout);
    read_key_unechoed();
    std::fputs("\n", stdout);
  }
  std::fflush(stdout);
}

void fatal_exit() {
  // A fatal error may come in the middle of a coloured row: the terminal gets its colour back.
  restore_color_and_stop_restores();
  std::fflush(stdout);
  if (!g_settings.orderly_fatal_exit) abnormal_termination();
  pause_before_exit();
  exit_process(3);
}

void print_banner() {
  if (!g_banner_due) return;
  g_banner_due = false;
  FILE* out = message_stream();
  std::fprintf(out, "MolQuen rev %s\n", MOLQUEN_VERSION);
  std::fprintf(out, "%s\n", MOLQUEN_SOURCE_STAMP);
  std::fprintf(out, "Built %s %s\n", __DATE__, __TIME__);
  std::fputs("\n", out);
}

void set_current_help_table(const char* const* lines) {
  g_help_table = lines;
}

void usage_error(const char* format, ...) {
  print_banner();
  for (const char* const* line = g_help_table; *line; ++line) print_help_line(*line);
  if (format) {
    paging_check(0);
    std::fputs("\n", message_stream());
    // A format with a line break takes one more row, so the pager is told of it before printing.
    if (std::strchr(format, '\n')) paging_check(0);
    va_list args;
    va_start(args, format);
    std::vfprintf(message_stream(), format, args);
    va_end(args);
    const char* hint = g_usage_hint ? g_usage_hint() : "";
    if (*hint) {
      paging_check(0);
      std::fputs(hint, message_stream());
    }
  }
  std::fflush(message_stream());
  pause_before_exit();
  exit_process(3);
}

void on_interrupt() {
  restore_color_and_stop_restores();
  fatal_exit();
}

void print_help_line(const char* text) {
  FILE* out = message_stream();
  if (g_help_wrap_width == 0)
    g_help_wrap_width = g_output.console_available ? g_output.console.buffer_width : 80;
  size_t width = static_cast<size_t>(g_help_wrap_width);
  size_t indent = 0;
  // Consoles narrower than 30 columns get their help lines unwrapped.
  while (width >= 30 && std::strlen(text) + indent >= width) {
    // At width 80 the first piece is cut at the last blank up to index 79, so it has at most 79
    // characters; a continuation has 67 after its 12 blanks.
    size_t candidate = width - indent - 1;
    size_t cut = candidate;
    while (cut > 0 && text[cut] != ' ' && text[cut] != '\0') --cut;
    // No blank to cut at: the piece fills the whole row. The cut is never 0, so each pass shortens
    // the text and the loop ends.
    if (cut == 0) cut = width - indent;
    paging_check(0);
    std::fprintf(out, "%.*s\n", static_cast<int>(cut), text);
    text += cut;
    if (*text == ' ') ++text;
    std::fprintf(out, "%*s", 12, "");
    indent = 12;
  }
  paging_check(0);
  std::fprintf(out, "%s\n", text);
}

size_t bounded_format(char* buffer, size_t size, const char* format, ...) {
  if (size == 0) return 0;
  va_list args;
  va_start(args, format);
  if (format[0] == '%' && format[1] == 's' && format[2] == '\0') {
    // A plain copy, the most common use: the same bytes as the formatter, without its cost.
    va_list copy;
    // Reading the text uses up the list, and a null text still goes to the formatter below, which
    // needs the list from its start.
    va_copy(copy, args);
    const char* text = va_arg(copy, const char*);
    va_end(copy);
    if (text) {
      va_end(args);
      size_t length = std::strlen(text);
      if (length > size - 1) length = size - 1;
      // The text may overlap the buffer, which memcpy would not allow.
      std::memmove(buffer, text, length);
      buffer[length] = '\0';
      // The last byte is written even for a short text, so `size` must not exceed the real buffer.
      buffer[size - 1] = '\0';
      return length;
    }
  }
  int written = std::vsnprintf(buffer, size, format, args);
  va_end(args);
  buffer[size - 1] = '\0';
  if (written < 0) {
    buffer[0] = '\0';
    return 0;
  }
  // vsnprintf returns the uncut length: 12 characters into 8 bytes give 12, reported as the 7
  // kept.
  if (static_cast<size_t>(written) >= size) return size - 1;
  return static_cast<size_t>(written);
}

#include "control/console_output.h"

#include <cstdarg>
#include <string>

#include "control/display_text.h"
#include "control/driver.h"
#include "control/failure.h"
#include "output/color_console.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/process.h"

OutputState g_output;
std::mutex console_lock;

FILE* message_stream() {
  return g_output.message_stream ? g_output.message_stream : stderr;
}

// A listing that goes to a file or a pipe is written in pieces of this size instead of the
// stream's default of one file-system block: a long listing then needs a sixteenth of the writes.
constexpr size_t REDIRECTED_BUFFER_SIZE = 64 * 1024;

// The buffer is the program's own: given no buffer, the C library keeps its block-sized one
// whatever size is asked for.
static void enlarge_output_buffer() {
  static char buffer[REDIRECTED_BUFFER_SIZE];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
}

void init_output_streams() {
  if (stdout_is_terminal()) {
    g_output.message_stream = stderr;
  } else {
    g_output.message_stream = stdout;
    g_output.redirected = true;
    enlarge_output_buffer();
  }
}

void query_console() {
  if (console_screen_info(&g_output.console)) {
    g_output.console_available = true;
  } else {
    g_output.console_error = last_error();
  }
}

// Messages name files: on a terminal each of their lines gets the safe form of a listed name.
void print_message(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FILE* out = message_stream();
  if (!stream_is_terminal(out)) {
    std::vfprintf(out, format, args);
    va_end(args);
    return;
  }
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? end : end - start);
    line.resize(make_terminal_safe(line.data()));
    std::fputs(line.c_str(), out);
    if (end == std::string::npos) break;
    std::fputc('\n', out);
    start = end + 1;
  }
}

[[noreturn]] static void end_at_line_limit() {
  pause_before_exit();
  exit_process(0);
}

// The prompt shown at the end of a screen; acts on the key the user presses.
static void paging_prompt() {
  std::fputs("Press ESC to quit, Enter to go nonstop or another key to continue...", stdout);
  std::fflush(stdout);
  int key = read_key_unechoed();
  if (key == 3) {
    note_interrupt_key();
    restore_color_and_stop_restores();
    fatal_exit();
  }
  if (key == 27) {
    global_cleanup();
    reset_color();
    pause_before_exit();
    exit_process(0);
  }
  if (key == 13) g_output.paging = false;
  std::fputs("\n", stdout);
}

void end_if_reader_gone() {
  if (!std::ferror(stdout) || flush_standard_output()) return;
  if (last_error() == ERROR_BROKEN_PIPE) exit_process(LISTING_NOT_WRITTEN);
}

namespace {
void (*g_before_line_hook)() = nullptr;
}

void set_before_line_hook(void (*hook)()) {
  g_before_line_hook = hook;
}

void paging_check(uint32_t width) {
  if (g_before_line_hook) g_before_line_hook();
  // A reader that went away takes nothing more: the walk stops within a few lines. The error
  // shows only once the output buffer (many lines) was written out, so it is looked for every
  // 16 lines rather than at each, which would take the stream's lock for every line.
  if (g_output.redirected && (g_output.lines_written & 15) == 0) end_if_reader_gone();
  if (g_output.redirected || !g_output.console_available) {
    if (count_bulk_lines(1) == 0) end_at_line_limit();
    return;
  }
  if (g_output.page_height == 0) {
    g_output.page_height =
        static_cast<uint32_t>(g_output.console.window_bottom - g_output.console.window_top);
    g_output.screen_width = static_cast<uint32_t>(g_output.console.buffer_width);
    if (g_output.screen_width == 0) g_output.screen_width = 80;
  }
  uint32_t rows = width / g_output.screen_width + 1;
  uint64_t after = static_cast<uint64_t>(g_output.lines_written) + rows;
  g_output.lines_written = after > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(after);
  if (after > g_output.line_limit) end_at_line_limit();
  if (!g_output.paging) return;
  if (g_output.rows_on_page + rows < g_output.page_height) {
    g_output.rows_on_page += rows;
    return;
  }
  paging_prompt();
  g_output.rows_on_page = rows;
}

bool bulk_lines_possible() {
  return g_before_line_hook == nullptr && (g_output.redirected || !g_output.console_available);
}

uint32_t count_bulk_lines(uint32_t count) {
  uint32_t written = g_output.lines_written;
  uint32_t room = written >= g_output.line_limit ? 0 : g_output.line_limit - written;
  uint32_t allowed = count < room ? count : room;
  g_output.lines_written = written + allowed;
  return allowed;
}

void redirect_output(const char* value) {
  const char* mode = "w";
  const char* file = value;
  if (*file == '>') {
    mode = "a";
    ++file;
  }
  FILE* test = open_file_stream(file, mode);
  if (!test)
    usage_error("Unable to open output file \"%s\"\n%s\n", file, format_system_error(last_error()));
  std::fclose(test);
  if (!reopen_stdout(file, mode))
    usage_error("Unable to redirect output to file \"%s\"\n%s\n", file,
                format_system_error(last_error()));
  g_output.stdout_to_file = true;
  enlarge_output_buffer();
}

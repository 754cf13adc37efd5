// The listing's output streams, the console facts read at start, line counting and paging.
#pragma once
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "platform/console.h"

struct OutputState {
  FILE* message_stream = nullptr;  // stderr when stdout was a terminal at start, else stdout
  bool redirected = false;         // stdout was not a terminal at start
  bool console_available = false;
  uint32_t console_error = 0;  // why the console query failed
  ConsoleInfo console = {};
  uint32_t line_limit = 0xFFFFFFFFu;
  uint32_t lines_written = 0;
  bool paging = false;
  uint32_t page_height = 0;
  uint32_t screen_width = 0;
  uint32_t rows_on_page = 0;
  bool color_restore_due = true;
  bool stdout_to_file = false;  // />:file moved standard output from the terminal to a file
};
extern OutputState g_output;
// Serialises every console colour change between the main thread and the Ctrl-C handler.
extern std::mutex console_lock;

// The stream for messages (chosen once at start).
FILE* message_stream();
// Chooses the message stream and the redirected flag from standard output at start.
void init_output_streams();
// Reads the console facts once; remembers the failure code when there is no console.
void query_console();

// The status of a run whose listing could not be written (a full disk, a closed pipe).
constexpr int LISTING_NOT_WRITTEN = 3;
// Ends the run quietly with LISTING_NOT_WRITTEN once a write to standard output has failed
// because its reader went away (a closed pipe while SIGPIPE is ignored): that is the normal end
// of a listing that nobody reads any more. Any other write failure is left to the end of the run.
void end_if_reader_gone();

// Counts the line about to be printed (`width` characters, 0 when unknown): ends the run at the
// line limit, shows the paging prompt at the end of a screen.
void paging_check(uint32_t width);
// Runs `hook` (nullptr for none) at the start of every paging_check, before the line is printed.
void set_before_line_hook(void (*hook)());
// Whether lines may be counted many at a time: the output counts no screen rows (it is
// redirected, or there is no console) and no hook runs before each line.
bool bulk_lines_possible();
// paging_check's count for the next `count` lines when bulk_lines_possible: the number of them
// that may be written before the line limit, counted as written. When it is fewer than `count`
// the caller writes those and then calls paging_check, which ends the run at the limit. The
// caller looks for a reader gone (end_if_reader_gone) after writing them.
uint32_t count_bulk_lines(uint32_t count);

// Sends standard output to a file: ">file" appends, any other text writes the file anew.
// Failures end the run with a usage error.
void redirect_output(const char* value);

// Formatted message on the message stream.
void print_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

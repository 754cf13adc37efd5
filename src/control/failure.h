// Failure reporting and the ways the process ends: system error texts, the fatal and
// usage-error exits, the pause before exit, Ctrl-C, wrapped help lines and bounded formatting.
#pragma once
#include <cstddef>
#include <cstdint>

// The English message of a system error code followed by " (Code %08lX)". The text stays valid
// until the next call.
const char* format_system_error(uint32_t code);

// Ends the run after a failure message: by the runtime's abnormal termination, or (after /D:A)
// by the pause rule and the status 3.
[[noreturn]] void fatal_exit();

// Ends the run for a wrong command line: the banner (once), the current help table, an empty
// line and the formatted message, the pause rule, status 3. With no format only the banner and
// the help table are shown.
[[noreturn]] void usage_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A line that usage errors with a message print after it (nullptr: none); `hint` returns the
// line with its "\n", or "".
void set_usage_hint(const char* (*hint)());

// Prints the version banner unless it was printed already.
void print_banner();

// Waits for a key before the process ends when /+P asked for it, or a debugger is attached.
void pause_before_exit();

// The Ctrl-C handler: restores the console colour, then takes the fatal exit.
void on_interrupt();

// Prints one help text on the message stream, word-wrapped at the console width (or 80 columns),
// continuation lines indented by 12 blanks.
void print_help_line(const char* text);

// Formats into `buffer` of `size` bytes, always terminated; returns the characters kept (the
// formatted length, or size - 1 when cut); writes nothing and returns 0 when size is 0.
size_t bounded_format(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The help table shown by usage errors: a list of lines ended by nullptr.
void set_current_help_table(const char* const* lines);

// The console: the terminal on standard output, its size, colours, keys and Ctrl-C.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct ConsoleInfo {
  int buffer_width;                                          // columns of the screen buffer
  int buffer_height;                                         // rows of the screen buffer
  int window_left, window_top, window_right, window_bottom;  // visible window, inclusive
  uint16_t attributes;  // the text attributes in force (0x07 at start)
};

// True when standard output is a terminal.
bool stdout_is_terminal();
// True when `stream` writes to a terminal.
bool stream_is_terminal(FILE* stream);
// Fills `info` for the console on standard output; false with the last error set when standard
// output is not a console.
bool console_screen_info(ConsoleInfo* info);
// Sets the console text attributes (foreground bits 0-3, background bits 4-7) by writing the
// matching ANSI sequence to `stream`. The start attributes (0x07) write the terminal's reset so
// that the user's own colours come back.
void set_console_attributes(FILE* stream, uint16_t attributes);
// Writes the ANSI SGR sequence for console text attributes into `out` (room for `size` bytes,
// cut to fit and terminated when size > 0): "\x1b[0m" for the start attributes 0x07, otherwise
// "\x1b[" + "1;" (bright foreground, bit 3) or "22;" + foreground 30-37 + ";" + background
// 40-47 (100-107 when bit 7 is set) + "m", the colour bits being blue 1, green 2, red 4.
// Returns the length of the whole sequence.
size_t ansi_sequence(uint16_t attributes, char* out, size_t size);
// Waits for one key from the terminal without echo and returns its code (Enter 13, ESC 27,
// Ctrl-C 3). Returns -1 at once when there is no terminal to read from.
int read_key_unechoed();
// Runs `handler` on a thread of the platform's own when the user presses Ctrl-C, and when the
// run is asked to end (SIGTERM, SIGHUP, SIGQUIT here). The terminal gets its modes back first.
// After such an interrupt both ways of ending the process (abnormal_termination, exit_process)
// end it by that signal, once their own output is written, so that the shell sees an
// interrupted child; a handler that returns from an end request lets the process end so too.
// A signal that the parent ignored stays ignored. Returns false when the handler could not be
// installed.
bool install_interrupt_handler(void (*handler)());
// Records that Ctrl-C was read as a key (the unechoed read takes it as key 3, not as a signal):
// the process then ends as after the Ctrl-C signal.
void note_interrupt_key();
// True when a debugger is attached to the process.
bool debugger_present();

// Applying colours to the output: the console attributes, or ANSI sequences under /R:*ANSI.
#pragma once
#include <cstddef>
#include <cstdint>

// Applies a colour to standard output: under /R:*ANSI as ANSI codes, except that the colour the
// terminal showed at start is put back with the terminal's reset; otherwise as console attributes.
// Nothing happens when colouring is off (/D), the colour table is empty, output is not the console
// and ANSI mode is off, the colour is already in force (at first, the colour the output had at
// start), the colour is COLOR_UNSET, or the last colour restore has been made (Ctrl-C). Takes no
// lock: callers outside the direct row emission hold the console lock.
void set_color(uint16_t attributes);
// Whether colour changes reach the output at all: colours are on, the colour table holds
// something, and the output is a console or ANSI sequences are asked for.
bool colors_writable();
// Under the console lock: puts the default colour back when ANSI mode is on, or when a restore
// is due, output is not redirected and the console is available.
void reset_color();
// Under the console lock: restores the default colour, written whatever was set before (a
// terminal drops the output still queued at Ctrl-C), and lets no later restore run. Used by
// Ctrl-C at the prompt and by the interrupt handler; a second call does nothing.
void restore_color_and_stop_restores();
// Forgets which colour the output shows, so that the next colour is written whatever it is.
void forget_current_color();
// Whether rows in a chosen colour can be written without set_color and reset_color: under
// /R:*ANSI, with restores due, the output showing the default colour (a colour, not
// COLOR_UNSET), and that known. A row with text then writes the ANSI form of its colour, its
// text and the ANSI form of the default colour, or its text alone when its colour is the
// default; the output shows the default colour after it.
bool ansi_rows_settled();
// The ANSI form of console attributes: ESC "[", "1;" for an intense foreground, the foreground
// code 30-37 and ";", the background code 40-47 and "m" (the background intensity has no code).
// Writes it into `out` of `size` bytes (cut to fit, terminated when size > 0) and returns the
// length of the whole sequence.
size_t ansi_color_sequence(uint16_t attributes, char* out, size_t size);

// How a run that the user or the system interrupted ends: the terminal gets its modes back and the
// process ends by the signal itself, so that a shell sees an interrupted child (and stops a loop).
#pragma once

// Records the terminal mode in force (`saved`, a struct termios) and switches `fd` to `mode`,
// in one step that an interrupt cannot come between: while recorded, an interrupt restores
// `saved`. While an interrupt is being handled nothing is switched and false is returned.
bool enter_terminal_mode(int fd, const void* saved, const void* mode);
// Switches the terminal of the recorded mode to `mode`, unless an interrupt restored it.
void change_terminal_mode(const void* mode);
// Puts the recorded terminal mode back (once) and forgets it; nothing when none is recorded.
void restore_terminal_mode();
// Restores the recorded mode for an interrupt and keeps the terminal as it is until
// release_terminal_mode: the key read cannot switch it to raw mode again while the process ends.
void hold_terminal_mode();
void release_terminal_mode();

// The signal that ends the run, or 0. Set by the interrupt thread before it runs the handler,
// and by a Ctrl-C read as a key.
int ending_signal();
void set_ending_signal(int signal_number);

// Ends the process by `signal_number` with its default action (after restoring the terminal);
// _exit(128 + signal_number) should the signal not end it.
[[noreturn]] void end_by_signal(int signal_number);

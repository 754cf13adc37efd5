// How a run that the user or the system interrupted ends: the terminal gets its modes back and the
// process ends by the signal itself, so that a shell sees an interrupted child (and stops a loop).
#pragma once

// Records the terminal mode in force before the unechoed key read switched `fd` to raw mode;
// `saved` points to a struct termios. While recorded, an interrupt restores it.
void remember_terminal_mode(int fd, const void* saved);
// Puts the recorded terminal mode back (once) and forgets it; nothing when none is recorded.
void restore_terminal_mode();

// The signal that ends the run, or 0. Set by the interrupt thread before it runs the handler,
// and by a Ctrl-C read as a key.
int ending_signal();
void set_ending_signal(int signal_number);

// Ends the process by `signal_number` with its default action (after restoring the terminal);
// _exit(128 + signal_number) should the signal not end it.
[[noreturn]] void end_by_signal(int signal_number);

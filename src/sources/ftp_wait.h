// The wait line: while a blocking FTP call lasts longer than a delay, a one-line status on the
// terminal of the message stream says that the site is being waited for. A thread of its own
// draws and clears it.
#pragma once

// The text of every blocking FTP call, filled with the program version.
constexpr const char* FTP_WAIT_TEXT = "Molquen %s\nWaiting for FTP site to respond\n";

// Starts the wait thread when the wait line is enabled (/,) and the message stream is a
// terminal; otherwise every post does nothing.
void start_wait_window();

// Announces that a blocking call starts (`format` and its arguments give the text, whose lines
// are shown joined on one line), or with nullptr that the call has ended.
void post_wait_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Removes the line and ends the thread (at the end of the run).
void stop_wait_window();

// The delays of the wait line in milliseconds.
constexpr int WAIT_MINIMUM_SHOWN_MS = 2000;

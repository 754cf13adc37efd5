// The process: its command line, environment, file streams and ending.
#pragma once
#include <cstdint>
#include <cstdio>

// Records the program's arguments; called once from main before anything else.
void set_process_arguments(int argc, char** argv);
// The command line rebuilt from the arguments: elements joined by one blank; an element that
// holds a blank or tab and no double quote is enclosed in double quotes.
const char* command_line();

// The value of an environment variable, or nullptr when it is not set. PATH is presented as
// ";"-separated Windows-shaped folders; USERPROFILE, TEMP and TMP are derived when unset.
// The text stays valid until the next call for the same name.
const char* environment_value(const char* name);

// The identifier of the running process.
uint32_t process_id();
// How many processors this process may run on (at least 1).
unsigned available_processors();

// Opens a file named by a Windows-shaped path as a C stream; nullptr with the last error set.
FILE* open_file_stream(const char* path, const char* mode);
// Reopens standard output onto the file; false with the last error set.
bool reopen_stdout(const char* path, const char* mode);
// Writes out what standard output still holds. False with the last error set when that or any
// earlier write to it failed (a full disk, a closed descriptor): the listing did not arrive.
bool flush_standard_output();

// Ends the process at once with the runtime's abnormal termination: "abnormal program
// termination" on standard error and the status 3; after an interrupt (console.h), by its
// signal instead of the status.
[[noreturn]] void abnormal_termination();
// Ends the process with `status` after flushing the C streams. The program's statuses are
// signed 32-bit numbers; where the platform keeps only 0..255, a status outside that range ends
// the process with 255, so that a large count or a negative level never reads as 0 or as an
// unrelated small number. After an interrupt (console.h) the process ends by its signal.
[[noreturn]] void exit_process(int status);
// Test and fuzzing support: when set, both ways of ending the process call `interceptor` first
// with the status as the program gave it; an interceptor that returns lets the process end as
// usual.
void set_exit_interceptor(void (*interceptor)(int status));

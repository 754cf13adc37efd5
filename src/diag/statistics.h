// The statistics clock set-up and the report of /Y.
#pragma once
#include <cstddef>

// True when the time stamp counter can be read and the processor speed ("~MHz" of the first
// processor's registry key) can be read too.
bool time_stamp_counter_usable();

// Chooses the clock for the statistics type of /Y, /Y:T, /Y:P or /Y:S: the time stamp counter,
// then the performance counter, then the system time, as far as the type allows. A forced clock
// that is not available prints its message and takes the fatal exit. Nothing happens while
// statistics are off.
void set_up_clock();

// The report, on standard output after the summary: the clock's frequency, the time of each
// kind of work in microseconds, the peak of counted memory. Nothing while statistics are off.
void print_statistics();

// A number of the report: the plain decimal `digits` (an optional "-", then digits) grouped with
// the user's number format and cut at its decimal separator when `grouped` is set; the digits
// as they are otherwise, or when the formatting fails. Fills `out` (`size` bytes) and returns it.
const char* statistics_number(const char* digits, bool grouped, char* out, size_t size);

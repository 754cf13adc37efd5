// The time columns of a row: the last-access, creation and last-write times rendered in the
// form that /T: chose into the row's year, month, day and time slots, with a stamp slot spanning
// the whole field (the locale's date forms written as one stamp straight into the row, the
// others piece by piece); and the current-time line of /T:N.
#pragma once
#include <cstdint>

// Which time of a file a field shows; TIME_GROUP_NONE is the current-time line (no slots).
enum TimeGroup : int {
  TIME_GROUP_ACCESS = 0,
  TIME_GROUP_CREATION = 1,
  TIME_GROUP_WRITE = 2,
  TIME_GROUP_NONE = -1,
};

// Renders each field of the time list (A access, C creation, W write; other letters skipped).
// Conversion and weekday failures are reported only under /! and show the unconverted time with
// the field's letter in upper case, or the placeholder day name.
void render_time_fields(uint64_t access_time, uint64_t creation_time, uint64_t write_time);

// The /T:N line: the run's start time, rendered as a time field of no group, then "\n".
void print_current_time();

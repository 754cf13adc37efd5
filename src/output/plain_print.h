// Plain rows of a large collected listing written with the help of other threads.
#pragma once
#include <cstdint>
#include <cstdio>

struct ListingRow;

// Writes `count` rows, each its text and a line end, to `stream` as print_row would for rows
// without colour, format or measured width, and counts the lines: batches of rows are copied
// into buffers and written a batch at a time. In a large listing other threads copy batches
// while this thread writes the finished ones in order: in sorted order the rows' texts lie
// scattered over memory, and gathering them is what the writing waits for. False, having
// written nothing, when the listing is small or the output counts its lines one at a time
// (bulk_lines_possible); the caller prints the rows then.
// With `colored` (rows in colours under /R:*ANSI) each line also has the ANSI forms that
// print_row writes around it; false, having written nothing, unless the output shows the
// default colour (ansi_rows_settled) and `stream` is standard output.
bool print_plain_rows_together(std::FILE* stream, const ListingRow* rows, uint32_t count,
                               bool colored);

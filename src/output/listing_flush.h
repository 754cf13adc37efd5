// The end of the listing: sorting, filtering, widths, layout and printing of the rows.
#pragma once

// Sorts and filters the collected rows, lays them out and prints them; afterwards every
// emission prints directly. Does nothing while output is suppressed.
void flush_listing();

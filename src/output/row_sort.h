// Sorting the collected rows by the sort order of /O:.
#pragma once
#include <cstdint>

struct ListingRow;

// Sorts the rows in place with the row comparator.
void sort_listing_rows(ListingRow* rows, uint32_t count);

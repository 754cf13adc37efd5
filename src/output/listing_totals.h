// The counts and bytes of the whole listing, as the summary and the error level read them.
#pragma once
#include <cstdint>

struct ListingTotals {
  uint64_t files;
  uint64_t directories;
  uint64_t bytes;
  uint64_t compressed_files;
  uint64_t compressed_bytes;
};
extern ListingTotals g_listing_totals;

struct ListingRow;
// Takes back what a row that leaves the listing (the line filter, the duplicate pass) counted: a
// file or folder, a compressed file, its size and its compressed size.
void subtract_row_totals(const ListingRow* row);

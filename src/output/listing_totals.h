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

// Whether an entry with these attributes counts as a directory in the totals: a folder or a
// junction (a link whose target is a folder); anything else is a file, a link to a file and a
// dangling link included.
bool counts_as_directory(uint32_t attributes);

struct ListingRow;
// Takes back what a row that leaves the listing (the line filter, the duplicate pass) counted: a
// file, or a directory for a folder or junction, nothing for a stream row; a compressed
// file; its size when the size column added it; its compressed size. No total drops below zero.
void subtract_row_totals(const ListingRow* row);

#include "output/listing_totals.h"

#include "output/listing_rows.h"

void subtract_row_totals(const ListingRow* row) {
  if (row->is_directory) {
    --g_listing_totals.directories;
  } else {
    --g_listing_totals.files;
    if (row->is_compressed) --g_listing_totals.compressed_files;
  }
  g_listing_totals.bytes -= row->size;
  g_listing_totals.compressed_bytes -= row->compressed_size;
}

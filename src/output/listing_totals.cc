#include "output/listing_totals.h"

#include "cmdline/settings.h"
#include "output/listing_rows.h"
#include "platform/files.h"

namespace {

// Takes `amount` off a total; a total never goes below zero.
void take_off(uint64_t* total, uint64_t amount) {
  *total = *total > amount ? *total - amount : 0;
}

}  // namespace

bool counts_as_directory(uint32_t attributes) {
  return attributes & FILE_ATTRIBUTE_DIRECTORY;
}

// The row gives back what the walker and the size column counted for it: the walker counts a
// folder or a junction as a directory, a link to a file or a dangling link as a file, and a
// stream row not at all;
// the size column adds a folder's size only when folder sizes are shown, a junction's never, and
// a stream row's compressed size to no total.
void subtract_row_totals(const ListingRow* row) {
  uint32_t attributes = row->attributes;
  bool stream = row->parent != nullptr;
  bool folder = row->is_directory || (attributes & FILE_ATTRIBUTE_DIRECTORY);
  bool junction = folder && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  if (!stream) {
    if (folder) {
      take_off(&g_listing_totals.directories, 1);
    } else {
      take_off(&g_listing_totals.files, 1);
      if (row->is_compressed) take_off(&g_listing_totals.compressed_files, 1);
    }
    take_off(&g_listing_totals.compressed_bytes, row->compressed_size);
  }
  if (!folder || (g_settings.show_folder_sizes && !junction))
    take_off(&g_listing_totals.bytes, row->size);
}

/*
 * Turns the counters in g_listing_totals and the list at g_search_roots into the closing lines of
 * a listing. Control runs through a chain of early returns, each summary mode stopping one stage
 * later: current time, totals, then one disk query per root. Numbers are formatted into small
 * temporary buffers and handed to emit_field. The totals and the root list are only read here, so
 * both must be final before the call.
 */
#include "output/summary.h"

#include <cinttypes>
#include <cstdio>

#include "cmdline/settings.h"
#include "control/failure.h"
#include "control/memory.h"
#include "discovery/walk.h"
#include "output/listing_rows.h"
#include "output/listing_totals.h"
#include "output/size_format.h"
#include "output/time_render.h"
#include "platform/limits.h"
#include "platform/volume.h"

namespace {

constexpr int SUMMARY_NONE = 1;
constexpr int SUMMARY_LISTED_ONLY = 2;
constexpr int SUMMARY_ONE_PATH = 3;
constexpr size_t NUMBER_BUFFER = 128;
constexpr size_t FOLDER_BUFFER = MAX_PATH_CHARS + 1;

// A byte count in the size form of /S: (and its thousands separators unless /-C).
struct Bytes {
  // The buffer belongs to the temporary, so `.text` is valid only until the end of the full
  // expression that creates it; don't keep the pointer.
  char text[NUMBER_BUFFER];
  explicit Bytes(uint64_t value) { format_size(text, sizeof text, value); }
};

// A count of entries, grouped by the locale unless /-C.
struct Count {
  char text[NUMBER_BUFFER];
  explicit Count(uint64_t value) {
    if (g_settings.thousands_separator)
      format_grouped(text, sizeof text, value);
    else
      bounded_format(text, sizeof text, "%" PRIu64, value);
  }
};

void print_totals() {
  const ListingTotals& totals = g_listing_totals;
  emit_field(NO_SLOT, "%15s bytes in ", Bytes(totals.bytes).text);
  emit_field(NO_SLOT, "%s files and ", Count(totals.files).text);
  emit_field(NO_SLOT, "%s directories.\n", Count(totals.directories).text);
  if (g_settings.compression_display == 0) return;
  emit_field(NO_SLOT, "%15s bytes after compressing ", Bytes(totals.compressed_bytes).text);
  emit_field(NO_SLOT, "%s files.\n", Count(totals.compressed_files).text);
  // Small files can take more room compressed than their size: the saving is then negative
  // rather than a wrapped-around count.
  if (totals.compressed_bytes <= totals.bytes) {
    emit_field(NO_SLOT, "%15s bytes saved by compressing.\n",
               Bytes(totals.bytes - totals.compressed_bytes).text);
  } else {
    // One byte more than a formatted number, for the minus sign: 1000 bytes that take 4096
    // compressed give 3096 with "-" in front.
    char negative[NUMBER_BUFFER + 1];
    bounded_format(negative, sizeof negative, "-%s",
                   Bytes(totals.compressed_bytes - totals.bytes).text);
    emit_field(NO_SLOT, "%15s bytes saved by compressing.\n", negative);
  }
}

uint32_t listed_root_count() {
  uint32_t count = 0;
  for (SearchRoot* root = g_search_roots; root; root = root->next) ++count;
  return count;
}

void print_disk_space(const char* folder, const DiskSpace& space, bool several) {
  // Two emissions, so that the empty line and the heading each count as a line for paging.
  if (several) {
    emit_field(NO_SLOT, "\n");
    emit_field(NO_SLOT, "Summary for %s\n", folder);
  }
  if (g_settings.summary_totals) {
    emit_field(NO_SLOT, "%15s bytes total disk space.\n", Bytes(space.total).text);
    // The subtraction is unsigned: a total of 100 with 120 free gives 0 used, not a huge wrapped
    // count.
    uint64_t used = space.total > space.total_free ? space.total - space.total_free : 0;
    emit_field(NO_SLOT, "%15s bytes used.\n", Bytes(used).text);
  }
  if (!g_settings.show_bytes_free) return;
  emit_field(NO_SLOT, "%15s bytes free.\n", Bytes(space.total_free).text);
  // The two counts can differ, for example under disk quotas; equal counts would only repeat the
  // line above.
  if (space.caller_free != space.total_free)
    emit_field(NO_SLOT, "%15s bytes free for this user.\n", Bytes(space.caller_free).text);
}

}  // namespace

void print_summary_with(bool listed, DiskSpaceQuery query) {
  // Comes before the early return, so the time appears even in bare output or when nothing was
  // listed.
  if (g_settings.show_current_time) print_current_time();
  int mode = g_settings.summary_mode;
  if (!listed || g_settings.bare || mode == SUMMARY_NONE) return;
  print_totals();
  if (mode == SUMMARY_LISTED_ONLY) return;
  uint32_t roots = listed_root_count();
  // Zero roots end here too, not just several.
  if (mode == SUMMARY_ONE_PATH && roots != 1) return;
  char* folder = static_cast<char*>(counted_alloc_zeroed(FOLDER_BUFFER));
  for (SearchRoot* root = g_search_roots; root; root = root->next) {
    bounded_format(folder, FOLDER_BUFFER, "%s%s", root->drive, root->folder);
    DiskSpace space = {};
    // A root whose query fails is skipped without its heading, but still counts in `roots`, so the
    // others keep theirs.
    if (query(folder, &space)) print_disk_space(folder, space, roots > 1);
  }
  counted_free(folder);
}

void print_summary(bool listed) {
  print_summary_with(listed, disk_free_space);
}

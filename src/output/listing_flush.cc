#include "output/listing_flush.h"

#include <cstdio>
#include <cstring>

#include "cmdline/settings.h"
#include "control/ascii.h"
#include "match/line_patterns.h"
#include "output/listing_rows.h"
#include "output/listing_totals.h"
#include "output/print_row.h"
#include "output/row_sort.h"

namespace {

bool g_line_enable_patterns = false;

// Line filter of /=: a row is dropped when a DISABLE pattern matches its text, or when ENABLE
// patterns exist and none matches. The totals lose what a dropped row counted.
bool keep_row_for_line_patterns(ListingRow* row) {
  PatternList* list = g_settings.line_list.head;
  bool drop = match_line_patterns(list, row->text, DISABLE) ||
              (g_line_enable_patterns && !match_line_patterns(list, row->text, ENABLE));
  if (!drop) return true;
  if (row->is_directory) {
    --g_listing_totals.directories;
  } else {
    --g_listing_totals.files;
    if (row->is_compressed) --g_listing_totals.compressed_files;
  }
  g_listing_totals.bytes -= row->size;
  g_listing_totals.compressed_bytes -= row->compressed_size;
  return false;
}

void filter_lines() {
  if (!g_settings.line_list.head) return;
  g_line_enable_patterns = false;
  for (PatternList* p = g_settings.line_list.head; p; p = p->next)
    if (p->flag == ENABLE) g_line_enable_patterns = true;
  compact_listing_rows(keep_row_for_line_patterns);
}

void sort_and_filter() {
  const char* order = g_settings.sort_order;
  if (strcasecmp_ascii(order, "U") == 0) return;
  if (ascii_upper(order[0]) != 'U') sort_listing_rows(listing_rows(), listing_row_count());
  filter_lines();
}

}  // namespace

void flush_listing() {
  if (output_suppressed()) return;
  sort_and_filter();
  ListingRow* rows = listing_rows();
  uint32_t count = listing_row_count();
  PrintState state = {};
  for (uint32_t i = 0; i < count; ++i) print_row(&state, &rows[i]);
  set_direct_mode(true);
}

#include "output/output_validation.h"

#include "cmdline/settings.h"
#include "control/ascii.h"
#include "control/memory.h"
#include "output/listing_rows.h"

namespace {

void complete_display_defaults() {
  bool pattern_lists = g_settings.search_list.head || g_settings.base_folder_list.head;
  if (g_settings.header_mode == 0) g_settings.header_mode = pattern_lists ? 1 : 2;
  if (g_settings.summary_mode == 0) g_settings.summary_mode = pattern_lists ? 1 : 4;
  if (g_settings.hide_dot_entries == 0) g_settings.hide_dot_entries = g_settings.bare ? 1 : 2;
  if (g_settings.path_display == 0)
    g_settings.path_display =
        (pattern_lists || (g_settings.bare && g_settings.recursion_depth != 0)) ? 4 : 1;
  if (g_settings.show_junction_targets == 2) g_settings.show_junction_targets = 1;
}

// Unsorted output still collects its rows when a later step needs all of them.
void choose_output_mode() {
  const char* order = g_settings.sort_order;
  bool unsorted = strcasecmp_ascii(order, "U") == 0;
  if (unsorted && (g_settings.duplicate_mode != -1 || g_settings.show_streams ||
                   g_settings.output_format)) {
    if (order != DEFAULT_SORT_ORDER) counted_free(g_settings.sort_order);
    g_settings.sort_order = counted_strdup("UU");
    unsorted = false;
  }
  bool screen_tied_paths = (g_settings.path_display == 2 || g_settings.path_display == 4) &&
                           g_settings.path_display_limit < 0;
  g_settings.direct_mode = unsorted && !g_settings.justify_names &&
                           !g_settings.size_min_width && !screen_tied_paths;
  set_direct_mode(g_settings.direct_mode);
  set_output_suppressed(g_settings.summary_only);
}

}  // namespace

void validate_output_settings() {
  complete_display_defaults();
  choose_output_mode();
}

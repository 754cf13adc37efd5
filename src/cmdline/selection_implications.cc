/*
 * Overrides recursion depth and sort order where other settings call for it, leaving a nonzero
 * depth alone.
 */
#include "cmdline/selection_implications.h"

#include <cstring>

#include "cmdline/settings.h"
#include "control/memory.h"

void apply_selection_implications() {
  if ((g_settings.show_folder_counts || g_settings.show_folder_sizes) &&
      g_settings.recursion_depth == 0)
    g_settings.recursion_depth = -1;
  // Compared by text, so an owned copy reading "GNEP" is replaced too, and only such a copy is
  // freed.
  if (g_settings.pattern_search_mode && g_settings.sort_order &&
      std::strcmp(g_settings.sort_order, "GNEP") == 0) {
    if (g_settings.sort_order != DEFAULT_SORT_ORDER) counted_free(g_settings.sort_order);
    g_settings.sort_order = counted_strdup("U");
  }
}

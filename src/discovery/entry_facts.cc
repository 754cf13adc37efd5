/*
 * Decides whether the directory search can do without the status facts of the entries. The
 * settings are tested one after another, with helpers for attribute masks, sort keys and the exit
 * status, and a single one that needs more than names selects the full search. The answer reflects
 * g_settings at the time of the call, so the settings it tests have to be final by then.
 */
#include "discovery/entry_facts.h"

#include "cmdline/settings.h"
#include "cmdline/sort_order.h"
#include "control/error_level.h"
#include "output/color_table.h"
#include "output/row_compare.h"

namespace {

bool only_name_facts(uint32_t attributes) {
  return (attributes & ~NAMES_ONLY_ATTRIBUTES) == 0;
}

// Sorting by folder first, name, extension and path reads no status fact.
bool sort_needs_names_only() {
  uint64_t keys = 0;
  // Sort keys that fail the check select the full search, the choice that leaves no fact unfilled.
  if (check_sort_keys(g_settings.sort_order, &keys).kind != SORT_KEYS_OK) return false;
  constexpr uint64_t NAME_KEYS = uint64_t{1} << SORT_KEY_DIRECTORY | uint64_t{1} << SORT_KEY_NAME |
                                 uint64_t{1} << SORT_KEY_EXTENSION | uint64_t{1} << SORT_KEY_PATH;
  return (keys & ~NAME_KEYS) == 0;
}

// Exit statuses from counts of files and folders, or from no totals at all.
bool error_level_needs_names_only() {
  switch (g_settings.errorlevel_kind) {
    case LEVEL_DEFAULT:
    case LEVEL_FOLDERS:
    case LEVEL_FILES:
    case LEVEL_ENTRIES:
    case LEVEL_PROCESS:
    case LEVEL_NUMBER:
      return true;
    // A kind not listed above gets the full search, so a new one costs time at worst, not a wrong
    // exit status.
    default:
      return false;
  }
}

bool text_empty(const char* text) {
  return text == nullptr || *text == '\0';
}

}  // namespace

FindDetail listing_search_detail() {
  const Settings& s = g_settings;
  // Unlike the numeric settings tested against 0, duplicate_mode passes at -1, so a value of 0
  // there selects the full search.
  bool names_only =
      s.bare && s.output_format == nullptr && s.wide_columns == 0 && !s.trace &&
      !s.pattern_search_mode && s.date_ranges == nullptr && s.size_ranges == nullptr &&
      s.folder_count_ranges == nullptr && !s.folder_totals_needed && !s.examination_needed &&
      !s.show_owner && !s.show_streams && !s.show_descriptions && !s.show_latest &&
      s.line_list.head == nullptr && s.duplicate_mode == -1 && s.compression_display == 0 &&
      s.fragment_display == 0 && s.stats_timer == 0 && text_empty(s.version_types) &&
      text_empty(s.attribute_letters) && !any_checksum_wanted() &&
      only_name_facts(s.excluded_attributes) && only_name_facts(s.required_attributes) &&
      only_name_facts(s.any_attributes) && only_name_facts(color_tested_attributes()) &&
      sort_needs_names_only() && error_level_needs_names_only();
  return names_only ? FIND_NAMES_ONLY : FIND_FULL;
}

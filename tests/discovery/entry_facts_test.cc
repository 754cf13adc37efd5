/*
 * Runs the search-detail decision against a table of settings, starting from a bare listing and
 * changing at most one thing per row. A row's function edits the global settings, the decision
 * reads them, and the result must be names only or full facts. The global settings are saved
 * before the loop and put back after it, so other tests see them as they were.
 */
#include "discovery/entry_facts.h"

#include <gtest/gtest.h>

#include "cmdline/settings.h"

namespace {

// Each case changes one setting of a bare listing; the search has to fill every fact when the
// change reads one that only a status query gives.
TEST(ListingSearchDetail, NamesOnlyWhileNothingReadsAStatusFact) {
  struct Row {
    const char* what;
    void (*change)(Settings&);
    FindDetail detail;
  };
  // Static because the row functions are plain function pointers: a lambda that captured a local
  // array would not convert to one.
  static char size_order[] = "-S";
  static char name_order[] = "-N";
  static char date_order[] = "D";
  static char format[] = "N";
  const Row rows[] = {
      {"bare", [](Settings&) {}, FIND_NAMES_ONLY},
      {"not bare", [](Settings& s) { s.bare = false; }, FIND_FULL},
      {"by name", [](Settings& s) { s.sort_order = name_order; }, FIND_NAMES_ONLY},
      {"by size", [](Settings& s) { s.sort_order = size_order; }, FIND_FULL},
      {"by date", [](Settings& s) { s.sort_order = date_order; }, FIND_FULL},
      {"system files", [](Settings& s) { s.required_attributes = FILE_ATTRIBUTE_SYSTEM; },
       FIND_NAMES_ONLY},
      {"read-only files", [](Settings& s) { s.required_attributes = FILE_ATTRIBUTE_READONLY; },
       FIND_FULL},
      {"no archive bit", [](Settings& s) { s.excluded_attributes |= FILE_ATTRIBUTE_ARCHIVE; },
       FIND_FULL},
      {"wide", [](Settings& s) { s.wide_columns = WIDE_AUTOMATIC; }, FIND_FULL},
      {"a format", [](Settings& s) { s.output_format = format; }, FIND_FULL},
      {"examination", [](Settings& s) { s.examination_needed = true; }, FIND_FULL},
      {"folder totals", [](Settings& s) { s.folder_totals_needed = true; }, FIND_FULL},
      {"owner", [](Settings& s) { s.show_owner = true; }, FIND_FULL},
      {"bytes as status", [](Settings& s) { s.errorlevel_kind = 4; }, FIND_FULL},
      {"files as status", [](Settings& s) { s.errorlevel_kind = 2; }, FIND_NAMES_ONLY},
  };
  Settings saved = g_settings;
  for (const Row& row : rows) {
    // Starting from fresh settings keeps one row's change, such as the owner switch, from forcing
    // full facts in the next.
    g_settings = Settings{};
    g_settings.bare = true;
    g_settings.sort_order = const_cast<char*>(DEFAULT_SORT_ORDER);
    row.change(g_settings);
    EXPECT_EQ(listing_search_detail(), row.detail) << row.what;
  }
  g_settings = saved;
}

}  // namespace

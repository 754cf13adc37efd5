// The tests by which an entry that the directory search returned is listed or left out.
#pragma once
#include <cstdint>

#include "match/pattern_list.h"
#include "platform/files.h"

struct RangeFilter;

// What a walk tells the selection about itself.
struct WalkContext {
  const char* drive;
  const char* folder;
  MatchFn name_matcher;
  const char* given_name_pattern;  // under /~, else nullptr
  const char* regular_pattern;     // with "::" or /R, else nullptr
  const char* color_filter;        // the ":C" form, else nullptr
};

// True for the names "." and "..".
bool is_dot_entry(const char* name);

// Applies the selection tests in order (colour filter, attribute masks, found name, dot
// entries, size, folder count, date, search list, exclusion list); true when the entry is
// listed. `size` is the size to test (a folder walked for totals gives the size of its
// contents), `folder_count` the entries counted inside a walked folder, else 0. Under /D:P the
// reason of a rejection is traced on standard output.
bool select_entry(const FindData* entry, uint64_t size, uint32_t folder_count,
                  const WalkContext* context);

// True when `value` passes the ranges of `list`: inside every range written without "?", and
// inside one of those written with "?" when there are any. An empty list passes.
bool range_test(const RangeFilter* list, int64_t value);

// True when a node of `list` matches: a node whose flag is set is tried on `full_path`, the
// others on `name`, each with its own matcher. The first match counts a hit on its node and is
// traced with `label` ("Inhibited", "/P:") under /D:P.
bool pattern_list_match(PatternList* list, const char* name, const char* full_path,
                        const char* label);

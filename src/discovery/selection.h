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

// Applies the selection tests in order; true when the entry is listed.
bool select_entry(const FindData* entry, uint32_t folder_count, const WalkContext* context);

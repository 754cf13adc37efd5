// The lookup in the line list of /=:, which keeps or drops collected listing rows.
#pragma once

#include <cstdint>
#include <cstdio>

#include "match/pattern_list.h"

// Returns true when some node of `list` whose flag equals `kind` (ENABLE or DISABLE) matches
// `text` through its own matcher. Only the first such node counts: its hits grow by one and,
// when `trace` is not null (the /D:P stream), the trace line of the match is written there.
// Returns false when no node of that kind matches.
bool match_line_patterns(PatternList* list, const char* text, uint32_t kind,
                         std::FILE* trace = nullptr);

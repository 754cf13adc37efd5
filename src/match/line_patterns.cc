/*
 * Finds the first pattern of one kind that matches a text and counts the hit on it.
 */
#include "match/line_patterns.h"

namespace {

constexpr unsigned TRACE_LINE_MATCH = 6103;

}  // namespace

bool match_line_patterns(PatternList* list, const char* text, uint32_t kind, std::FILE* trace) {
  for (PatternList* node = list; node != nullptr; node = node->next) {
    // The matcher is called unchecked, so assign_matchers must have set it.
    if (node->flag != kind || node->matcher(text, node->pattern) == 0) continue;
    if (trace != nullptr)
      std::fprintf(trace, "%5u>%s pattern Match: (%s) (%s)\n", TRACE_LINE_MATCH,
                   kind == ENABLE ? "Enable" : "Disable", text, node->pattern);
    ++node->hits;
    return true;
  }
  return false;
}

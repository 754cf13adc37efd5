/*
 * Decides whether one directory entry is listed, by running it through a chain of tests that ends
 * at the first refusal. select_entry drives the chain: the limits come from g_settings, while the
 * walk's own patterns and folder texts come from the WalkContext. Size and folder count share
 * range_test, and dates follow the same rule in a loop of their own. The chain also writes shared
 * state, since a matching list pattern has its hit counter raised, so calling it twice for one
 * entry can count twice.
 */
#include "discovery/selection.h"

#include <cstdio>
#include <cstring>

#include "cmdline/settings.h"
#include "control/failure.h"
#include "match/found_name.h"
#include "match/wildcard.h"
#include "output/color_parse.h"
#include "output/color_table.h"
#include "platform/limits.h"

namespace {

// The numbers run on from 300, so TRACE_LIST_MATCH is 310. A value inserted in the middle would
// renumber the traces after it.
enum TraceId : unsigned {
  TRACE_REQUIRED = 300,
  TRACE_EXCLUDED,
  TRACE_ANY,
  TRACE_DOTS,
  TRACE_SIZE_RANGE,
  TRACE_SIZE_GROUP,
  TRACE_DATE_RANGE,
  TRACE_DATE_GROUP,
  TRACE_NOT_SEARCHED,
  TRACE_EXCLUDED_NAME,
  TRACE_LIST_MATCH,
};

// A mask of zero switches its test off. With required bits 0x03, an entry that has only 0x01
// fails, because every required bit must be present.
bool attributes_pass(uint32_t have) {
  if ((have & g_settings.required_attributes) != g_settings.required_attributes) {
    if (g_settings.trace)
      std::printf("%5u>Not OK. Missing required attributes. Have:%08X Need:%08X\n", TRACE_REQUIRED,
                  have, g_settings.required_attributes);
    return false;
  }
  if (have & g_settings.excluded_attributes) {
    if (g_settings.trace)
      std::printf("%5u>Not OK. Have prohibited attributes. Have:%08X Can't:%08X\n", TRACE_EXCLUDED,
                  have, g_settings.excluded_attributes);
    return false;
  }
  // This mask needs its own zero check: anything ANDed with zero is zero, so an unset mask would
  // otherwise refuse every entry.
  if (g_settings.any_attributes && !(have & g_settings.any_attributes)) {
    if (g_settings.trace)
      std::printf("%5u>Not OK. Missing some attributes. Have:%08X Like:%08X\n", TRACE_ANY, have,
                  g_settings.any_attributes);
    return false;
  }
  return true;
}

// The ":C" filter: the entry passes when its colour is the colour that the filter names.
bool color_filter_pass(const FindData* entry, const char* filter) {
  uint16_t wanted;
  parse_color(filter, &wanted);
  char extension[MAX_NAME_CHARS + 1];
  color_extension(entry->name, extension, sizeof extension);
  return lookup_color(entry->attributes, extension) == wanted;
}

// Any letter other than 'A' or 'C' selects the write time.
uint64_t entry_time(const FindData* entry, char field) {
  if (field == 'A') return entry->access_time;
  if (field == 'C') return entry->creation_time;
  return entry->write_time;
}

// Cannot go through range_test, because each range may name a different time of the entry and so
// has no single value to compare.
bool dates_pass(const FindData* entry) {
  bool any_group = false;
  bool group_met = false;
  for (const RangeFilter* range = g_settings.date_ranges; range; range = range->next) {
    uint64_t time = entry_time(entry, range->time_field);
    // The bounds are made unsigned to match the file time. A negative low bound would therefore
    // become a huge value and refuse nearly everything.
    uint64_t low = static_cast<uint64_t>(range->low);
    uint64_t high = static_cast<uint64_t>(range->high);
    bool inside = low <= time && time <= high;
    if (range->one_of) {
      any_group = true;
      group_met = group_met || inside;
    } else if (!inside) {
      if (g_settings.trace)
        std::printf("%5u>Not OK. Bad %c date. Lo:%016llX Have:%016llX Hi:%016llX\n",
                    TRACE_DATE_RANGE, range->time_field, static_cast<unsigned long long>(low),
                    static_cast<unsigned long long>(time), static_cast<unsigned long long>(high));
      return false;
    }
  }
  // The group can be judged only after the loop, since a later range may still satisfy it.
  if (any_group && !group_met) {
    if (g_settings.trace) std::printf("%5u>Not OK. Bad date.\n", TRACE_DATE_GROUP);
    return false;
  }
  return true;
}

// An empty list gives false, so no path is built for it.
bool list_uses_path(const PatternList* list) {
  for (; list; list = list->next)
    if (list->flag) return true;
  return false;
}

// The search list must match, the exclusion list must not. The full path is built only when a
// pattern of the lists needs it.
bool pattern_lists_pass(const FindData* entry, const WalkContext* context) {
  // The search list goes first: an entry it refuses never counts a hit on the exclusion list.
  PatternList* search = g_settings.search_list.head;
  PatternList* exclusion = g_settings.exclusion_list.head;
  if (!search && !exclusion) return true;
  // May stay empty: pattern_list_match reads it only for flagged nodes, and when there are any the
  // path is filled in below.
  char full_path[MAX_PATH_CHARS + 1] = "";
  if (list_uses_path(search) || list_uses_path(exclusion))
    bounded_format(full_path, sizeof full_path, "%s%s%s", context->drive, context->folder,
                   entry->name);
  if (search && !pattern_list_match(search, entry->name, full_path, "/P:")) {
    if (g_settings.trace)
      std::printf("%5u>Not OK. Not in /P:. %s%s%s\n", TRACE_NOT_SEARCHED, context->drive,
                  context->folder, entry->name);
    return false;
  }
  if (exclusion && pattern_list_match(exclusion, entry->name, full_path, "Inhibited")) {
    if (g_settings.trace)
      std::printf("%5u>Not OK. In /N:. %s%s%s\n", TRACE_EXCLUDED_NAME, context->drive,
                  context->folder, entry->name);
    return false;
  }
  return true;
}

}  // namespace

// Both bounds are inclusive. With a plain range 10 to 20 and two one_of ranges, 0 to 12 and 18 to
// 30, the value 19 passes, but 15 fails because it meets neither of the group.
bool range_test(const RangeFilter* list, int64_t value) {
  bool any_group = false;
  bool group_met = false;
  for (const RangeFilter* range = list; range; range = range->next) {
    bool inside = range->low <= value && value <= range->high;
    if (range->one_of) {
      any_group = true;
      group_met = group_met || inside;
    } else if (!inside) {
      if (g_settings.trace)
        std::printf("%5u>Not OK. Bad size. Lo:%lld Have:%lld Hi:%lld\n", TRACE_SIZE_RANGE,
                    static_cast<long long>(range->low), static_cast<long long>(value),
                    static_cast<long long>(range->high));
      return false;
    }
  }
  if (any_group && !group_met) {
    if (g_settings.trace) std::printf("%5u>Not OK. Bad size.\n", TRACE_SIZE_GROUP);
    return false;
  }
  return true;
}

bool pattern_list_match(PatternList* list, const char* name, const char* full_path,
                        const char* label) {
  for (PatternList* node = list; node; node = node->next) {
    const char* text = node->flag ? full_path : name;
    // A node without a matcher of its own is compared as a wildcard.
    MatchFn matcher = node->matcher ? node->matcher : wildcard_match;
    if (!matcher(text, node->pattern)) continue;
    if (g_settings.trace)
      std::printf("%5u>%s pattern Match: (%s) (%s)\n", TRACE_LIST_MATCH, label, text,
                  node->pattern);
    ++node->hits;
    // Stopping here means list order decides which of several matching patterns gets the hit.
    return true;
  }
  return false;
}

// The pattern lists must stay last, so that their hits count only entries that passed all the
// other tests.
bool select_entry(const FindData* entry, uint64_t size, uint32_t folder_count,
                  const WalkContext* context) {
  if (context->color_filter && !color_filter_pass(entry, context->color_filter)) return false;
  if (!attributes_pass(entry->attributes)) return false;
  if (!accept_found_name(entry->name, entry->short_name, context->given_name_pattern,
                         context->regular_pattern, context->name_matcher,
                         g_settings.trace ? stdout : nullptr))
    return false;
  // Only the value 1 hides these entries; any other setting lets them through.
  if (g_settings.hide_dot_entries == 1 && is_dot_entry(entry->name)) {
    if (g_settings.trace) std::printf("%5u>Not OK. It's a . or ..\n", TRACE_DOTS);
    return false;
  }
  // Most listings have no ranges: their lists are not walked then.
  if (g_settings.size_ranges && !range_test(g_settings.size_ranges, static_cast<int64_t>(size)))
    return false;
  // Files skip this test. A folder that was not walked arrives with a count of 0, so a range
  // starting at 1 refuses it.
  if ((entry->attributes & FILE_ATTRIBUTE_DIRECTORY) && g_settings.folder_count_ranges &&
      !range_test(g_settings.folder_count_ranges, folder_count))
    return false;
  if (!dates_pass(entry)) return false;
  return pattern_lists_pass(entry, context);
}

bool is_dot_entry(const char* name) {
  // The checks run left to right and stop at the terminator, so short names are not read past
  // their end. "..." and ".a" both give false.
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

#include "discovery/recursion.h"

#include <cstdio>
#include <cstring>

#include "cmdline/settings.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "control/memory.h"
#include "discovery/junction_guard.h"
#include "discovery/selection.h"
#include "match/wildcard.h"
#include "platform/errors.h"
#include "platform/limits.h"

namespace {

enum TraceId : unsigned {
  TRACE_RECURSING = 110,
  TRACE_RECURSED_NEXT = 111,
  TRACE_NOT_INTERESTING = 112,
  TRACE_INHIBITED_MATCH = 113,
  TRACE_INHIBITED = 114,
  TRACE_RECURSE_LEVEL = 115,
};

constexpr size_t PATH_BUFFER = MAX_PATH_CHARS + 1;
// A child search path never has to be cut: folder, subfolder name and the longest pattern form
// (a regular pattern of a whole path) fit. One that passes the path limit is reported by the
// child walk's own length check.
constexpr size_t CHILD_PATH_BUFFER = 2 * PATH_BUFFER + MAX_NAME_CHARS + 16;

// The texts of one subfolder step, on the heap so that deep trees do not exhaust the stack.
struct ChildBuffers {
  char full_path[CHILD_PATH_BUFFER];   // drive, folder and subfolder name
  char child_path[CHILD_PATH_BUFFER];  // the subfolder's search path
};

bool is_subfolder(const FindData& entry) {
  return (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) && !is_dot_entry(entry.name);
}

// Fills both texts for the subfolder `name`. False when a text would not fit (it cannot, by the
// sizes above; a cut path must never be walked).
bool prepare_child(ChildBuffers* c, const ChildSource& source, const char* name) {
  size_t full = bounded_format(c->full_path, sizeof c->full_path, "%s%s%s", source.drive,
                               source.folder, name);
  size_t child = build_child_search_path(c->child_path, sizeof c->child_path, source.drive,
                                         source.folder, name, source.pattern);
  return full + 1 < sizeof c->full_path && child < sizeof c->child_path;
}

WalkTotals walk_child(const char* child_path, uint32_t depth) {
  if (g_settings.trace)
    std::printf("%5u>Recurse level %u with \"%s\"\n", TRACE_RECURSE_LEVEL, depth + 1, child_path);
  return walk_argument(child_path, nullptr, depth + 1);
}

// The exclusion list keeps the walk out of a subfolder when a pattern whose path matters
// matches its search path. A pattern without a path only hides names: it is not tried here,
// since tried on an empty text it could stop every descent without matching any name.
bool excluded_by_path(const char* child_path) {
  for (PatternList* node = g_settings.exclusion_list.head; node; node = node->next) {
    if (!node->flag) continue;
    MatchFn matcher = node->matcher ? node->matcher : wildcard_match;
    if (!matcher(child_path, node->pattern)) continue;
    if (g_settings.trace) {
      std::printf("%5u>%s pattern Match: (%s) (%s)\n", TRACE_INHIBITED_MATCH, "Inhibited",
                  child_path, node->pattern);
    }
    ++node->hits;
    if (g_settings.trace) std::printf("%5u>Inhibited by path. %s\n", TRACE_INHIBITED, child_path);
    return true;
  }
  return false;
}

void trace_not_interesting() {
  if (g_settings.trace) std::printf("%5u>Not interesting directory.\n", TRACE_NOT_INTERESTING);
}

// Reads the subfolders that may be entered (before the guard and the exclusion list) from a
// names-only search of drive, folder and "*".
void read_subfolders(const ChildSource& source, char* search_text, EntryList* subfolders) {
  bounded_format(search_text, PATH_BUFFER, "%s%s*", source.drive, source.folder);
  FindData data;
  FindSearch* search = find_first(search_text, &data, FIND_NAMES_ONLY);
  if (g_settings.trace)
    std::printf("%5u>Recursing? FindFirstFile(%s)=%08lX(%s)\n", TRACE_RECURSING, search_text,
                search ? 1ul : 0xFFFFFFFFul, search ? data.name : "n/a");
  if (!search) return;
  for (;;) {
    bool hidden_refused =
        (data.attributes & FILE_ATTRIBUTE_HIDDEN) && !g_settings.follow_hidden_folders;
    if (is_subfolder(data) && !hidden_refused)
      add_entry(subfolders, data);
    else
      trace_not_interesting();
    bool more = find_next(search, &data);
    if (g_settings.trace)
      std::printf("%5u>Got recursed next name? FindNextFile=%08lX(%s)\n", TRACE_RECURSED_NEXT,
                  more ? 1ul : 0xFFFFFFFFul, more ? data.name : "n/a");
    if (!more) break;
  }
  find_close(search);
}

}  // namespace

bool recursion_applies(uint32_t depth) {
  uint32_t levels = static_cast<uint32_t>(g_settings.recursion_depth);
  return levels != 0 && depth < levels;
}

bool walk_folder_for_totals(const ChildSource& source, const FindData& entry, uint32_t depth,
                            WalkTotals* child) {
  if (!recursion_applies(depth) || !is_subfolder(entry)) return false;
  auto* c = static_cast<ChildBuffers*>(counted_alloc_zeroed(sizeof(ChildBuffers)));
  bool walked = false;
  if (prepare_child(c, source, entry.name)) {
    JunctionVerdict verdict = enter_junction(c->full_path, entry.attributes);
    if (verdict != JUNCTION_DENIED) {
      *child = walk_child(c->child_path, depth);
      walked = true;
    }
    leave_junction(verdict);
  }
  counted_free(c);
  return walked;
}

void walk_subfolders(const ChildSource& source, uint32_t depth) {
  if (!recursion_applies(depth)) return;
  auto* c = static_cast<ChildBuffers*>(counted_alloc_zeroed(sizeof(ChildBuffers)));
  EntryList subfolders = {nullptr, 0, 0};
  read_subfolders(source, c->child_path, &subfolders);
  for (uint32_t i = 0; i < subfolders.count; ++i) {
    const FindData& entry = subfolders.items[i];
    if (!prepare_child(c, source, entry.name)) continue;
    JunctionVerdict verdict = enter_junction(c->full_path, entry.attributes);
    if (verdict == JUNCTION_DENIED) {
      trace_not_interesting();
      continue;
    }
    if (!excluded_by_path(c->child_path)) walk_child(c->child_path, depth);
    leave_junction(verdict);
  }
  release_entry_list(&subfolders);
  counted_free(c);
}

void add_entry(EntryList* list, const FindData& entry) {
  if (list->count == list->capacity) {
    uint32_t grown = list->capacity ? list->capacity * 2 : 16;
    auto* items = static_cast<FindData*>(counted_alloc_zeroed(grown * sizeof(FindData)));
    if (list->count) std::memcpy(items, list->items, list->count * sizeof(FindData));
    counted_free(list->items);
    list->items = items;
    list->capacity = grown;
  }
  list->items[list->count++] = entry;
}

void release_entry_list(EntryList* list) {
  counted_free(list->items);
  *list = {nullptr, 0, 0};
}

bool cursor_next(EntryCursor* cursor, FindData* out) {
  if (cursor->search) {
    if (find_next(cursor->search, out)) return true;
    find_close(cursor->search);
    cursor->search = nullptr;
    return false;
  }
  if (cursor->next_held >= cursor->held.count) return false;
  *out = cursor->held.items[cursor->next_held++];
  return true;
}

void cursor_hold_rest(EntryCursor* cursor) {
  if (!cursor->search) return;
  FindData data;
  while (find_next(cursor->search, &data)) add_entry(&cursor->held, data);
  find_close(cursor->search);
  cursor->search = nullptr;
}

void cursor_close(EntryCursor* cursor) {
  find_close(cursor->search);
  cursor->search = nullptr;
  release_entry_list(&cursor->held);
  cursor->next_held = 0;
}

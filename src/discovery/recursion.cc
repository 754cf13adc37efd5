#include "discovery/recursion.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cmdline/settings.h"
#include "cmdline/tokenizer.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "control/memory.h"
#include "discovery/entry_facts.h"
#include "discovery/junction_guard.h"
#include "discovery/selection.h"
#include "match/wildcard.h"
#include "platform/errors.h"
#include "platform/limits.h"
#include "sources/ftp_url.h"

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

// Both paths are written before they are read: only their first bytes are cleared.
ChildBuffers* new_child_buffers() {
  auto* c = static_cast<ChildBuffers*>(counted_alloc(sizeof(ChildBuffers)));
  c->full_path[0] = '\0';
  c->child_path[0] = '\0';
  return c;
}

bool is_subfolder(const FindData& entry) {
  return (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) && !is_dot_entry(entry.name);
}

// Fills both texts for the subfolder `name`. False when a text would not fit (it cannot, by the
// sizes above; a cut path must never be walked).
bool prepare_child(ChildBuffers* c, const ChildSource& source, const char* name) {
  size_t full = bounded_format(c->full_path, sizeof c->full_path, "%s%s%s", source.drive,
                               source.folder, name);
  size_t child =
      source.ftp ? build_ftp_child_search_path(c->child_path, sizeof c->child_path, source.drive,
                                               source.folder, name, g_settings.ftp_path_chars[0],
                                               source.pattern.name)
                 : build_child_search_path(c->child_path, sizeof c->child_path, source.drive,
                                           source.folder, name, source.pattern);
  return full + 1 < sizeof c->full_path && child < sizeof c->child_path;
}

WalkTotals walk_child(const char* child_path, uint32_t depth) {
  if (g_settings.trace)
    std::printf("%5u>Recurse level %u with \"%s\"\n", TRACE_RECURSE_LEVEL, depth + 1,
                masked_argument(child_path));
  return walk_argument(child_path, nullptr, depth + 1);
}

// The exclusion list keeps the walk out of a subfolder when a pattern whose path matters
// matches its search path: the first such pattern, or nullptr. A pattern without a path only
// hides names: it is not tried here, since tried on an empty text it could stop every descent
// without matching any name.
PatternList* path_exclusion(const char* child_path) {
  // An FTP path is matched as it is shown, without credentials.
  if (is_ftp_argument(child_path)) child_path = ftp_shown_text(child_path);
  for (PatternList* node = g_settings.exclusion_list.head; node; node = node->next) {
    if (!node->flag) continue;
    MatchFn matcher = node->matcher ? node->matcher : wildcard_match;
    if (matcher(child_path, node->pattern)) return node;
  }
  return nullptr;
}

// The walk's own test: counts the pattern's hit and traces it.
bool excluded_by_path(const char* child_path) {
  PatternList* node = path_exclusion(child_path);
  if (node == nullptr) return false;
  if (g_settings.trace) {
    std::printf("%5u>%s pattern Match: (%s) (%s)\n", TRACE_INHIBITED_MATCH, "Inhibited",
                masked_argument(child_path), node->pattern);
  }
  ++node->hits;
  if (g_settings.trace)
    std::printf("%5u>Inhibited by path. %s\n", TRACE_INHIBITED, masked_argument(child_path));
  return true;
}

void trace_not_interesting() {
  if (g_settings.trace) std::printf("%5u>Not interesting directory.\n", TRACE_NOT_INTERESTING);
}

// The trace of the search moving on from the entry `i` of `entries`, which holds every entry
// of the search while tracing.
void trace_recursed_next(const EntryList& entries, uint32_t i) {
  if (!g_settings.trace) return;
  bool more = i + 1 < entries.count;
  std::printf("%5u>Got recursed next name? FindNextFile=%08lX(%s)\n", TRACE_RECURSED_NEXT,
              more ? 1ul : 0xFFFFFFFFul, more ? entries.items[i + 1].name : "n/a");
}

// A subfolder that the normal schedule may enter, before the guard and the exclusion list.
bool may_enter(const FindData& entry) {
  bool hidden_refused =
      (entry.attributes & FILE_ATTRIBUTE_HIDDEN) && !g_settings.follow_hidden_folders;
  return is_subfolder(entry) && !hidden_refused;
}

// The same for an FTP folder: a new search of the folder part, which lists every entry.
void read_ftp_subfolders(const ChildSource& source, char* search_text,
                         bool (*wanted)(const FindData&), EntryList* entries) {
  bounded_format(search_text, PATH_BUFFER, "%s%s", source.drive, source.folder);
  FtpSearch search;
  FindData data;
  bool found = open_ftp_search(search_text, &search, &data);
  if (g_settings.trace)
    std::printf("%5u>Recursing? FindFirstFile(%s)=%08lX(%s)\n", TRACE_RECURSING,
                masked_argument(search_text), found ? 1ul : 0ul, found ? data.name : "n/a");
  if (!found) return;
  do {
    if (g_settings.trace || wanted(data)) add_entry(entries, data);
  } while (next_ftp_entry(&search, &data, false));
}

// Reads a names-only search of drive, folder and "*": the subfolders that `wanted` accepts, or
// under tracing every entry, so that the traces can follow the order of the search.
void read_subfolders(const ChildSource& source, char* search_text, bool (*wanted)(const FindData&),
                     EntryList* entries) {
  if (source.ftp) {
    read_ftp_subfolders(source, search_text, wanted, entries);
    return;
  }
  bounded_format(search_text, PATH_BUFFER, "%s%s*", source.drive, source.folder);
  FindData data;
  FindSearch* search = find_first(search_text, &data, FIND_NAMES_ONLY);
  if (g_settings.trace)
    std::printf("%5u>Recursing? FindFirstFile(%s)=%08lX(%s)\n", TRACE_RECURSING, search_text,
                search ? 1ul : 0xFFFFFFFFul, search ? data.name : "n/a");
  if (!search) return;
  do {
    if (g_settings.trace || wanted(data)) add_entry(entries, data);
  } while (find_next(search, &data));
  find_close(search);
}

// The normal schedule for one entry of the subfolder search: walks it unless it is left out.
void enter_subfolder(ChildBuffers* c, const ChildSource& source, const FindData& entry,
                     uint32_t depth) {
  if (!may_enter(entry) || !prepare_child(c, source, entry.name)) {
    trace_not_interesting();
    return;
  }
  JunctionVerdict verdict = enter_junction(c->full_path, entry.attributes);
  if (verdict == JUNCTION_DENIED) {
    trace_not_interesting();
    return;
  }
  if (!excluded_by_path(c->child_path)) walk_child(c->child_path, depth);
}

// Announces the searches of the subfolders that the walk is about to enter, so that their
// folders are read while the rows of the earlier ones are made. Links are left out (the loop
// guard may deny them), and so are grep and colour-filter walks, whose searches are not the
// child search paths themselves, and excluded paths (tested without counting a hit: the walk
// counts it when it gets there).
FindAnnouncement* announce_subfolders(ChildBuffers* c, const ChildSource& source,
                                      const EntryList& entries) {
  if (source.ftp || source.pattern.regular || source.pattern.color_filter || entries.count == 0)
    return nullptr;
  FindAnnouncement* batch = nullptr;
  for (uint32_t i = 0; i < entries.count; ++i) {
    const FindData& entry = entries.items[i];
    if (!may_enter(entry) || (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    if (!prepare_child(c, source, entry.name) || path_exclusion(c->child_path) != nullptr) continue;
    if (batch == nullptr) batch = find_announce_begin(listing_search_detail());
    if (batch == nullptr) return nullptr;
    find_announce(batch, c->child_path);
  }
  return batch;
}

bool name_before(const FindData& a, const FindData& b) {
  return std::strcmp(a.name, b.name) < 0;
}

// True when `met` (sorted by name) holds the folder `entry`.
bool was_met(const EntryList& met, const FindData& entry) {
  return std::binary_search(met.items, met.items + met.count, entry, name_before);
}

}  // namespace

bool recursion_applies(uint32_t depth) {
  uint32_t levels = static_cast<uint32_t>(g_settings.recursion_depth);
  return levels != 0 && depth < levels;
}

bool walk_folder_for_totals(const ChildSource& source, const FindData& entry, uint32_t depth,
                            WalkTotals* child) {
  if (!recursion_applies(depth) || !is_subfolder(entry)) return false;
  ChildBuffers* c = new_child_buffers();
  bool walked = false;
  if (prepare_child(c, source, entry.name)) {
    JunctionVerdict verdict = enter_junction(c->full_path, entry.attributes);
    if (verdict != JUNCTION_DENIED) {
      *child = walk_child(c->child_path, depth);
      walked = true;
    }
  }
  counted_free(c);
  return walked;
}

void walk_subfolders(const ChildSource& source, uint32_t depth, const EntryList* scanned) {
  if (!recursion_applies(depth)) return;
  ChildBuffers* c = new_child_buffers();
  EntryList read = {nullptr, 0, 0};
  if (scanned == nullptr) read_subfolders(source, c->child_path, may_enter, &read);
  const EntryList& entries = scanned ? *scanned : read;
  FindAnnouncement* coming = announce_subfolders(c, source, entries);
  for (uint32_t i = 0; i < entries.count; ++i) {
    enter_subfolder(c, source, entries.items[i], depth);
    trace_recursed_next(entries, i);
  }
  find_announce_end(coming);
  release_entry_list(&read);
  counted_free(c);
}

bool subfolders_from_scan(const ChildSource& source, uint32_t depth) {
  return recursion_applies(depth) && !source.ftp && !g_settings.trace &&
         !g_settings.folder_totals_needed && searches_every_entry(source);
}

void note_subfolder(EntryList* list, const FindData& entry) {
  if (may_enter(entry)) add_entry(list, entry);
}

bool searches_every_entry(const ChildSource& source) {
  const ChildPattern& p = source.pattern;
  if (p.regular || p.color_filter) return true;
  return std::strcmp(p.name, "*") == 0 && (!p.extension[0] || std::strcmp(p.extension, ".*") == 0);
}

void walk_unmet_subfolders(const ChildSource& source, uint32_t depth, EntryList* met,
                           WalkTotals* totals) {
  if (!recursion_applies(depth) || searches_every_entry(source)) return;
  std::sort(met->items, met->items + met->count, name_before);
  auto* search_text = static_cast<char*>(counted_alloc(PATH_BUFFER));
  EntryList entries = {nullptr, 0, 0};
  read_subfolders(source, search_text, is_subfolder, &entries);
  for (uint32_t i = 0; i < entries.count; ++i) {
    const FindData& entry = entries.items[i];
    WalkTotals child;
    if (!is_subfolder(entry) || was_met(*met, entry) ||
        !walk_folder_for_totals(source, entry, depth, &child))
      trace_not_interesting();
    else
      *totals = {totals->count + child.count, totals->bytes + child.bytes};
    trace_recursed_next(entries, i);
  }
  release_entry_list(&entries);
  counted_free(search_text);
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
  if (cursor->ftp.find) return next_ftp_entry(&cursor->ftp, out, true);
  if (cursor->search) {
    if (find_next(cursor->search, out)) return true;
    cursor->read_whole = last_error() == ERROR_NO_MORE_FILES;
    find_close(cursor->search);
    cursor->search = nullptr;
    return false;
  }
  if (cursor->next_held >= cursor->held.count) return false;
  *out = cursor->held.items[cursor->next_held++];
  return true;
}

void cursor_hold_rest(EntryCursor* cursor) {
  FindData data;
  if (cursor->ftp.find) {
    while (next_ftp_entry(&cursor->ftp, &data, true)) add_entry(&cursor->held, data);
    return;
  }
  if (!cursor->search) return;
  while (find_next(cursor->search, &data)) add_entry(&cursor->held, data);
  find_close(cursor->search);
  cursor->search = nullptr;
}

void cursor_close(EntryCursor* cursor) {
  close_ftp_search(&cursor->ftp);
  find_close(cursor->search);
  cursor->search = nullptr;
  release_entry_list(&cursor->held);
  cursor->next_held = 0;
}

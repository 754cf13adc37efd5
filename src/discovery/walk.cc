#include "discovery/walk.h"

#include <cstdio>
#include <cstring>

#include "cmdline/settings.h"
#include "control/ascii.h"
#include "control/bounded_copy.h"
#include "control/console_output.h"
#include "control/error_level.h"
#include "control/failure.h"
#include "control/memory.h"
#include "diag/stat_timers.h"
#include "discovery/entry_facts.h"
#include "discovery/junction_guard.h"
#include "discovery/recursion.h"
#include "discovery/selection.h"
#include "discovery/walk_entry.h"
#include "discovery/walk_examine.h"
#include "facts/descriptions.h"
#include "match/regex.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/limits.h"
#include "platform/paths.h"
#include "sources/aliases.h"
#include "sources/ftp_search.h"
#include "sources/ftp_url.h"

SearchRoot* g_search_roots = nullptr;

namespace {

enum TraceId : unsigned { TRACE_GOT_DIR = 100, TRACE_BEGIN = 101, TRACE_NEXT = 102 };
constexpr size_t PATH_BUFFER = MAX_PATH_CHARS + 1;

// The working texts of one walk, released when it returns.
struct WalkBuffers {
  char search_text[PATH_BUFFER];
  char resolved[PATH_BUFFER];
  char search_path[PATH_BUFFER];
  char full_path[PATH_BUFFER];
  char expanded[PATH_BUFFER];
  char regular_pattern[PATH_BUFFER];
  char color_filter[PATH_BUFFER];
  char given_name[PATH_BUFFER];
  char aliased[PATH_BUFFER];
  PathParts parts;
  FindData data;
};

// The buffers of one walk, allocated per folder. Each text is written before it is read, so
// only their first bytes are cleared (zeroing all of them cost a 33 KB memset per folder); the
// entry data starts cleared because a failed first search leaves it as it was.
WalkBuffers* new_walk_buffers() {
  WalkBuffers* b = static_cast<WalkBuffers*>(counted_alloc(sizeof(WalkBuffers)));
  char* texts[] = {b->search_text,    b->resolved,        b->search_path,  b->full_path,
                   b->expanded,       b->regular_pattern, b->color_filter, b->given_name,
                   b->aliased,        b->parts.drive,     b->parts.folder, b->parts.name,
                   b->parts.extension};
  for (char* text : texts) text[0] = '\0';
  b->data = FindData{};
  return b;
}

// The name tests that the search path carries: a regular pattern ("::" or /R), the colour of a
// ":C" filter, and under /~ the name that the long name itself must match.
struct NamePatterns {
  const char* regular;
  const char* color_filter;
  const char* given_name;
};

void report_path_error(const char* text, uint32_t code) {
  paging_check(0);
  print_message("%s: %s\n", text, format_system_error(code));
}

bool is_dot_run(const char* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] != '.') return false;
  return true;
}

// Expands every whole component of n >= 3 dots into n - 1 ".." components. Returns false when
// the result would pass the path limit.
bool expand_dot_runs(const char* path, char* out) {
  size_t used = 0;
  const char* p = path;
  while (*p) {
    const char* end = p;
    while (*end && *end != '\\') ++end;
    size_t n = static_cast<size_t>(end - p);
    if (n >= 3 && is_dot_run(p, n)) {
      for (size_t i = 0; i + 1 < n; ++i) {
        const char* piece = i ? "\\.." : "..";
        size_t len = std::strlen(piece);
        if (used + len > static_cast<size_t>(MAX_PATH_CHARS)) return false;
        std::memcpy(out + used, piece, len);
        used += len;
      }
    } else {
      if (used + n > static_cast<size_t>(MAX_PATH_CHARS)) return false;
      std::memcpy(out + used, p, n);
      used += n;
    }
    if (*end == '\\') {
      if (used + 1 > static_cast<size_t>(MAX_PATH_CHARS)) return false;
      out[used++] = '\\';
      ++end;
    }
    p = end;
  }
  out[used] = '\0';
  return true;
}

void add_search_root(const PathParts& parts) {
  SearchRoot** link = &g_search_roots;
  for (SearchRoot* root = g_search_roots; root; root = root->next) {
    if (strcasecmp_ascii(root->drive, parts.drive) == 0 &&
        strcasecmp_ascii(root->folder, parts.folder) == 0)
      return;
    link = &root->next;
  }
  SearchRoot* root = static_cast<SearchRoot*>(counted_alloc_zeroed(sizeof(SearchRoot)));
  root->drive = counted_strdup(parts.drive);
  root->folder = counted_strdup(parts.folder);
  *link = root;
}

void report_not_found(const char* search_path) {
  uint32_t code = last_error();
  if (g_settings.report_no_match) {
    if (code == ERROR_INVALID_PARAMETER) code = ERROR_FILE_NOT_FOUND;
    report_path_error(search_path, code);
  }
  if (g_settings.errorlevel_code_count > 0) not_found_exit(code);
}

// A folder argument is searched for its contents: "dir" becomes "dir\*", "C:" and "dir\" get "*".
// When the try finds nothing the search text goes back to the path. A folder that cannot be
// searched at all (no read permission, ...) is not taken for an empty one: it takes the
// not-found path with its search text (reported unless /NE, /D:! ends the run), and false tells
// the walk to list nothing for it.
bool detect_folder_argument(const char* path, char* search_text) {
  size_t length = std::strlen(path);
  bool tried = false;
  if (length && (path[length - 1] == ':' || path[length - 1] == '\\')) {
    bounded_format(search_text, PATH_BUFFER, "%s*", path);
    tried = true;
  } else {
    uint32_t attributes = file_attributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      bounded_format(search_text, PATH_BUFFER, "%s\\*", path);
      tried = true;
    }
  }
  if (!tried) return true;
  FindData probe;
  FindSearch* search = find_first(search_text, &probe);
  if (g_settings.trace)
    std::printf("%5u>Got dir name? FindFirstFile(%s)=%08lX(%s)\n", TRACE_GOT_DIR, search_text,
                search ? 1ul : 0xFFFFFFFFul, search ? probe.name : "n/a");
  if (search) {
    find_close(search);
    return true;
  }
  // A folder that is not there (any more) is a path that finds nothing, as it always was.
  uint32_t code = last_error();
  if (code != ERROR_FILE_NOT_FOUND && code != ERROR_NO_MORE_FILES && code != ERROR_PATH_NOT_FOUND) {
    report_not_found(search_text);
    return false;
  }
  bounded_format(search_text, PATH_BUFFER, "%s", path);
  return true;
}

bool last_component_has_wildcards(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') name = p + 1;
  return std::strpbrk(name, "*?") != nullptr;
}

// With recursion on, a folder without matches is silent: its subfolders may still have some. A
// folder that cannot be searched at all (access denied, gone since its parent was read) is
// reported under /!, and the walk goes on.
void report_unsearchable(const char* search_path) {
  uint32_t code = last_error();
  if (g_settings.show_hidden_errors && code != ERROR_FILE_NOT_FOUND && code != ERROR_NO_MORE_FILES)
    report_path_error(search_path, code);
}

// A grep pattern: "dir\::regex" searches every entry of dir and tests the names with the
// regex. Under /R the argument as given is the regex (it may hold backslashes of its own, as in
// "\.c$") and the current folder is searched; a folder argument and the "*" of the default walk
// still list every entry, so that base folders and named folders work under /R as well.
const char* take_regular_pattern(WalkBuffers* b, const char* argument, bool full_form) {
  if (char* grep = std::strstr(b->search_path, "::")) {
    bounded_format(b->regular_pattern, PATH_BUFFER, "%s", grep + 2);
    grep[0] = '*';
    grep[1] = '\0';
    return b->regular_pattern;
  }
  if (g_settings.regex_mode == 0) return nullptr;
  bool folder_argument = std::strcmp(b->search_text, argument) != 0;
  if (folder_argument || std::strcmp(argument, "*") == 0) return nullptr;
  bounded_format(b->regular_pattern, PATH_BUFFER, "%s", argument);
  // Under a full path display the current folder is searched by its full path, so that the
  // rows of this folder show their path as those of its subfolders do.
  uint32_t length = full_form ? full_path_name("*", b->search_path, PATH_BUFFER) : 0;
  if (length == 0 || length >= PATH_BUFFER) bounded_format(b->search_path, PATH_BUFFER, "*");
  return b->regular_pattern;
}

// A colour filter: "dir\:Ccolor" or "dir\:C.color" lists the entries of dir in that colour.
const char* take_color_filter(WalkBuffers* b) {
  split_path(b->search_path, &b->parts);
  const char* filter = nullptr;
  if (!b->parts.extension[0] && starts_with_nocase(b->parts.name, ":C"))
    filter = b->parts.name + 2;
  else if (strcasecmp_ascii(b->parts.name, ":C") == 0 && b->parts.extension[0])
    filter = b->parts.extension + 1;
  if (!filter) return nullptr;
  bounded_format(b->color_filter, PATH_BUFFER, "%s", filter);
  bounded_format(b->search_path, PATH_BUFFER, "%s%s*", b->parts.drive, b->parts.folder);
  return b->color_filter;
}

// Takes the name tests out of the search path and leaves its parts split in b->parts.
NamePatterns prepare_name_patterns(WalkBuffers* b, const char* argument, bool full_form) {
  NamePatterns names = {nullptr, nullptr, nullptr};
  names.regular = take_regular_pattern(b, argument, full_form);
  if (names.regular && !g_settings.match_short_names) names.given_name = names.regular;
  if (!names.regular) names.color_filter = take_color_filter(b);
  split_path(b->search_path, &b->parts);
  if (!g_settings.match_short_names && !names.given_name) {
    bounded_format(b->given_name, PATH_BUFFER, "%s%s", b->parts.name, b->parts.extension);
    names.given_name = b->given_name;
  }
  return names;
}

// The pattern that the subfolders of this walk repeat in their own folders.
ChildSource child_source(const WalkBuffers* b, const NamePatterns& names, bool ftp) {
  return {b->parts.drive,
          b->parts.folder,
          {names.regular, names.color_filter, b->parts.name, b->parts.extension},
          ftp};
}

void scan_entries(EntryCursor* cursor, FindData* data, WalkBuffers* b, const NamePatterns& names,
                  const char* annotation, uint32_t depth, FindDetail detail, EntryList* met,
                  WalkTotals* totals);

// The parts of an FTP search path: no drive, the URL up to its last separator as the folder
// (a separator is added when the path has none, for the paths of subfolders) and the last
// component as the name, whose extension stays in it so that subfolders list the same pattern.
void split_ftp_search_path(WalkBuffers* b) {
  size_t folder = ftp_folder_length(b->search_path);
  b->parts.drive[0] = '\0';
  b->parts.extension[0] = '\0';
  if (folder == 0) {
    bounded_format(b->parts.folder, sizeof b->parts.folder, "%s%c", b->search_path,
                   g_settings.ftp_path_chars[0]);
    bounded_format(b->parts.name, sizeof b->parts.name, "%c", g_settings.ftp_path_chars[1]);
    return;
  }
  bounded_format(b->parts.folder, sizeof b->parts.folder, "%.*s", static_cast<int>(folder),
                 b->search_path);
  bounded_format(b->parts.name, sizeof b->parts.name, "%s", b->search_path + folder);
}

// A search that failed after the logon (a folder the site refuses, a listing cut off, a
// timeout) is reported under /!; one that matched nothing is silent, as the logon failures
// were reported where they happened.
void report_ftp_failure(const char* search_path) {
  uint32_t code = last_error();
  if (g_settings.show_hidden_errors && code != ERROR_NO_MORE_FILES)
    report_path_error(ftp_shown_text(search_path), code);
}

// The walk of an FTP argument: the search text by the folder rules, then the entries of the
// site's search, and the subfolders as the recursion rules say.
WalkTotals walk_ftp_argument(WalkBuffers* b, const char* path, const char* annotation,
                             uint32_t depth) {
  WalkTotals totals = {0, 0};
  bounded_format(b->search_text, PATH_BUFFER, "%s", path);
  // A subfolder's search path ends in the walk's pattern, never in a folder to enter.
  if (g_settings.enter_named_folders && depth == 0 &&
      !ftp_search_text(path, b->search_text, PATH_BUFFER))
    return totals;
  bounded_format(b->search_path, PATH_BUFFER, "%s", b->search_text);
  split_ftp_search_path(b);
  NamePatterns names = {nullptr, nullptr, nullptr};
  EntryCursor cursor = {nullptr, {nullptr, 0, 0}, 0, {nullptr, nullptr, nullptr}, nullptr, false};
  FindData* data = &b->data;
  bool logon_failed = false;
  bool found = open_ftp_search(b->search_path, &cursor.ftp, data, &logon_failed);
  if (logon_failed) return totals;
  ChildSource source = child_source(b, names, true);
  EntryList met = {nullptr, 0, 0};
  EntryList* track = searches_every_entry(source) ? nullptr : &met;
  if (found)
    scan_entries(&cursor, data, b, names, annotation, depth, FIND_FULL, track, &totals);
  else
    report_ftp_failure(b->search_path);
  if (!g_settings.folder_totals_needed)
    walk_subfolders(source, depth);
  else
    walk_unmet_subfolders(source, depth, &met, &totals);
  release_entry_list(&met);
  return totals;
}

// Under folder totals a subfolder is walked when its entry is met, before it is counted: the
// entry then carries the subfolder's count and bytes. The rest of this folder's entries are
// held in memory first, so that no folder stays open while its subfolders are walked. `met`
// (nullptr when the search returns every entry) collects the subfolders met, so that those that
// the search left out can be walked after the scan.
void walk_for_totals(EntryCursor* cursor, const ChildSource& source, uint32_t depth,
                     WalkEntry* entry, EntryList* met, WalkTotals* totals) {
  if (!g_settings.folder_totals_needed || !recursion_applies(depth)) return;
  if (!(entry->data.attributes & FILE_ATTRIBUTE_DIRECTORY) || is_dot_entry(entry->data.name))
    return;
  if (met) add_entry(met, entry->data);
  cursor_hold_rest(cursor);
  WalkTotals child;
  // The subfolder's walk times its own scan: this folder's interval pauses meanwhile.
  bool timed = statistics_on();
  if (timed) run_timer(TIMER_GATHER, TIMER_STOP);
  bool walked = walk_folder_for_totals(source, entry->data, depth, &child);
  if (timed) run_timer(TIMER_GATHER, TIMER_START);
  if (!walked) return;
  entry->folder_count = child.count;
  entry->size = child.bytes;
  entry->size_from_walk = true;
  totals->count += child.count;
}

// Counts, selects and emits the entries of an open search, and notes the subfolders in the
// cursor's list when it has one.
void scan_entries(EntryCursor* cursor, FindData* data, WalkBuffers* b, const NamePatterns& names,
                  const char* annotation, uint32_t depth, FindDetail detail, EntryList* met,
                  WalkTotals* totals) {
  bool ftp = cursor->ftp.find != nullptr;
  const char* display_drive = g_settings.path_display == 1 ? "" : b->parts.drive;
  const char* display_folder = g_settings.path_display == 1 ? "" : b->parts.folder;
  // An FTP folder is shown without its scheme and credentials.
  if (ftp && g_settings.path_display != 1) display_folder = ftp_shown_text(b->parts.folder);
  MatchFn name_matcher = names.regular ? regex_match : g_settings.default_name_matcher;
  // An FTP folder takes part in path patterns and traces without its credentials.
  const char* folder = ftp ? ftp_shown_text(b->parts.folder) : b->parts.folder;
  WalkContext context = {b->parts.drive,   folder,        name_matcher,
                         names.given_name, names.regular, names.color_filter};
  ChildSource source = child_source(b, names, ftp);
  // Every entry's full path begins with the folder's drive and folder: joined once here, each
  // entry only appends its name.
  size_t folder_length = bounded_join(b->full_path, PATH_BUFFER, {b->parts.drive, b->parts.folder});
  size_t display_drive_length = std::strlen(display_drive);
  size_t display_folder_length = std::strlen(display_folder);
  // The first entry came in `data`; the cursor writes each later one straight into the entry,
  // whose other fields are cleared around it.
  RowPlan plan = current_row_plan();
  WalkEntry entry;
  copy_find_data(&entry.data, *data);
  const FindData* found = &entry.data;
  for (;;) {
    clear_walk_entry_state(&entry);
    entry.ftp = ftp;
    entry.names_only = detail == FIND_NAMES_ONLY;
    entry.size = found->size;
    entry.ahead = take_content_ahead(cursor->search);
    if (cursor->subfolders && (found->attributes & FILE_ATTRIBUTE_DIRECTORY))
      note_subfolder(cursor->subfolders, *found);
    walk_for_totals(cursor, source, depth, &entry, met, totals);
    if (!(g_settings.hide_dot_entries == 1 && is_dot_entry(found->name))) ++totals->count;
    totals->bytes += entry.size;
    bool listed = depth >= static_cast<uint32_t>(g_settings.recursion_start) &&
                  select_entry(found, entry.size, entry.folder_count, &context);
    if (listed) {
      entry.name_length = std::strlen(found->name);
      bounded_append(b->full_path, PATH_BUFFER, folder_length, found->name, entry.name_length);
      entry.full_path = b->full_path;
      entry.drive = b->parts.drive;
      entry.folder = b->parts.folder;
      entry.display_drive = display_drive;
      entry.display_folder = display_folder;
      entry.display_drive_length = display_drive_length;
      entry.display_folder_length = display_folder_length;
      entry.annotation = annotation;
      entry.plan = &plan;
      if (examine_entry(&entry)) {
        emit_entry_row(&entry);
        emit_entry_streams(&entry);
      }
    }
    release_entry(&entry);
    bool more = cursor_next(cursor, &entry.data);
    if (g_settings.trace)
      std::printf("%5u>Got next name? FindNextFile=%08lX(%s)\n", TRACE_NEXT,
                  more ? 1ul : 0xFFFFFFFFul, more ? found->name : "n/a");
    if (!more) break;
  }
  cursor_close(cursor);
}

// The text of a path argument to search: its alias applied and, at the top level, its dot runs
// expanded. Returns nullptr after reporting a path that becomes too long.
const char* argument_text(WalkBuffers* b, const char* path, uint32_t depth) {
  const char* text = path;
  if (depth == 0) {
    AliasResult alias = apply_alias(path, b->aliased, PATH_BUFFER);
    if (alias == ALIAS_TOO_LONG) {
      report_path_error(path, ERROR_INVALID_NAME);
      return nullptr;
    }
    if (alias == ALIAS_APPLIED) text = b->aliased;
  }
  // A subfolder's search path is made of real names, already expanded in the parent; a folder
  // that is really named "..." must not send the walk up the tree.
  if (depth == 0 && std::strstr(text, "...")) {
    if (!expand_dot_runs(text, b->expanded)) {
      report_path_error(path, ERROR_INVALID_NAME);
      return nullptr;
    }
    return b->expanded;
  }
  if (std::strlen(text) > static_cast<size_t>(MAX_PATH_CHARS)) {
    // A subfolder past the path limit is cut here with its whole subtree: a loss of entries
    // that /D:! must see, as it sees a path that finds nothing.
    report_path_error(path, ERROR_INVALID_NAME);
    if (g_settings.errorlevel_code_count > 0) not_found_exit(ERROR_INVALID_NAME);
    return nullptr;
  }
  return text;
}

}  // namespace

WalkTotals walk_argument(const char* path, const char* annotation, uint32_t depth) {
  WalkTotals totals = {0, 0};
  // The loop guard remembers the folders entered through links for one top-level walk.
  if (depth == 0) reset_junction_guard();
  WalkBuffers* b = new_walk_buffers();
  // An FTP path keeps its dots, and its credentials never appear in a message.
  if (is_ftp_argument(path)) {
    if (std::strlen(path) > static_cast<size_t>(MAX_PATH_CHARS))
      report_path_error(ftp_shown_text(path), ERROR_INVALID_NAME);
    else
      totals = walk_ftp_argument(b, path, annotation, depth);
    counted_free(b);
    return totals;
  }
  const char* text = argument_text(b, path, depth);
  if (!text) {
    counted_free(b);
    return totals;
  }

  bool timed = statistics_on();
  if (timed) run_timer(TIMER_GATHER, TIMER_START);
  bounded_format(b->search_text, PATH_BUFFER, "%s", text);
  // A subfolder's search path ends in the walk's pattern: when that has wildcards it is never
  // a folder to enter (on Linux a folder may really be named "*", and its parent would then be
  // listed as that folder's contents).
  bool child_pattern = depth > 0 && last_component_has_wildcards(text);
  bool searchable = !g_settings.enter_named_folders || child_pattern ||
                    detect_folder_argument(text, b->search_text);

  uint32_t length = full_path_name(b->search_text, b->resolved, PATH_BUFFER);
  bool is_resolved = length > 0 && length < PATH_BUFFER;
  if (is_resolved && depth == 0) {
    split_path(b->resolved, &b->parts);
    add_search_root(b->parts);
  }
  // A folder that cannot be searched was reported as a path that finds nothing: nothing more.
  if (!searchable) {
    if (timed) run_timer(TIMER_GATHER, TIMER_STOP);
    counted_free(b);
    return totals;
  }
  int display = g_settings.path_display;
  bool full_form = display == 3 || display == 4 || display == 5;
  bounded_format(b->search_path, PATH_BUFFER, "%s",
                 is_resolved && full_form ? b->resolved : b->search_text);
  NamePatterns names = prepare_name_patterns(b, text, full_form);

  FindData* data = &b->data;
  FindDetail detail = listing_search_detail();
  FindSearch* search = find_first(b->search_path, data, detail);
  if (g_settings.trace)
    std::printf("%5u>Begin search. FindFirstFile(%s)=%08lX(%s)\n", TRACE_BEGIN, b->search_text,
                search ? 1ul : 0xFFFFFFFFul, search ? data->name : "n/a");
  ChildSource source = child_source(b, names, false);
  EntryList met = {nullptr, 0, 0};
  EntryList* track = searches_every_entry(source) ? nullptr : &met;
  // The scan notes the subfolders as it meets them, so that the folder is read once; a scan
  // that did not read its search to the end leaves them to a search of their own.
  EntryList scanned = {nullptr, 0, 0};
  bool from_scan = false;
  if (!search) {
    if (g_settings.recursion_depth == 0)
      report_not_found(b->search_path);
    else
      report_unsearchable(b->search_path);
  } else {
    EntryCursor cursor = {search, {nullptr, 0, 0}, 0, {nullptr, nullptr, nullptr}, nullptr, false};
    from_scan = subfolders_from_scan(source, depth);
    cursor.subfolders = from_scan ? &scanned : nullptr;
    scan_entries(&cursor, data, b, names, annotation, depth, detail, track, &totals);
    from_scan = from_scan && cursor.read_whole;
  }
  if (timed) run_timer(TIMER_GATHER, TIMER_STOP);
  if (!g_settings.folder_totals_needed)
    walk_subfolders(source, depth, from_scan ? &scanned : nullptr);
  else
    walk_unmet_subfolders(source, depth, &met, &totals);
  release_entry_list(&scanned);
  release_entry_list(&met);
  reset_descriptions();
  counted_free(b);
  return totals;
}

WalkTotals walk_folder_entry(const char* folder, const char* name) {
  WalkTotals totals = {0, 0};
  WalkBuffers* b = new_walk_buffers();
  const char* text = argument_text(b, folder, 0);
  size_t length = text ? std::strlen(text) : 0;
  char last = length ? text[length - 1] : '\\';
  const char* separator = last == '\\' || last == '/' || last == ':' ? "" : "\\";
  if (text &&
      length + std::strlen(separator) + std::strlen(name) > static_cast<size_t>(MAX_PATH_CHARS)) {
    report_path_error(folder, ERROR_INVALID_NAME);
    text = nullptr;
  }
  if (!text) {
    counted_free(b);
    return totals;
  }
  bounded_format(b->search_text, PATH_BUFFER, "%s%s%s", text, separator, name);
  uint32_t resolved = full_path_name(b->search_text, b->resolved, PATH_BUFFER);
  bool is_resolved = resolved > 0 && resolved < PATH_BUFFER;
  if (is_resolved) {
    split_path(b->resolved, &b->parts);
    add_search_root(b->parts);
  }
  int display = g_settings.path_display;
  bool full_form = display == 3 || display == 4 || display == 5;
  bounded_format(b->search_path, PATH_BUFFER, "%s",
                 is_resolved && full_form ? b->resolved : b->search_text);
  NamePatterns names = prepare_name_patterns(b, b->search_text, full_form);
  FindData* data = &b->data;
  FindSearch* search = find_first(b->search_path, data);
  if (g_settings.trace)
    std::printf("%5u>Begin search. FindFirstFile(%s)=%08lX(%s)\n", TRACE_BEGIN, b->search_text,
                search ? 1ul : 0xFFFFFFFFul, search ? data->name : "n/a");
  // A folder without the name is no failure: the search of its whole contents would have
  // found nothing either.
  if (!search && last_error() != ERROR_FILE_NOT_FOUND)
    report_not_found(b->search_path);
  else if (search) {
    EntryCursor cursor = {search, {nullptr, 0, 0}, 0, {nullptr, nullptr, nullptr}, nullptr, false};
    scan_entries(&cursor, data, b, names, nullptr, 0, FIND_FULL, nullptr, &totals);
  }
  counted_free(b);
  return totals;
}

void release_search_roots() {
  while (g_search_roots) {
    SearchRoot* next = g_search_roots->next;
    counted_free(g_search_roots->drive);
    counted_free(g_search_roots->folder);
    counted_free(g_search_roots);
    g_search_roots = next;
  }
}

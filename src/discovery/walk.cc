#include "discovery/walk.h"

#include <cstdio>
#include <cstring>

#include "cmdline/settings.h"
#include "control/ascii.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "control/memory.h"
#include "discovery/selection.h"
#include "discovery/walk_entry.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/limits.h"
#include "platform/paths.h"

SearchRoot* g_search_roots = nullptr;

namespace {

enum TraceId : unsigned { TRACE_GOT_DIR = 100, TRACE_BEGIN = 101, TRACE_NEXT = 102 };
constexpr size_t PATH_BUFFER = MAX_PATH_CHARS + 1;

// The working texts of one walk, released when it returns.
struct WalkBuffers {
  char search_text[PATH_BUFFER];
  char search_path[PATH_BUFFER];
  char full_path[PATH_BUFFER];
  char expanded[PATH_BUFFER];
  PathParts parts;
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

// A folder argument is searched for its contents: "dir" becomes "dir\*", "C:" and "dir\" get "*".
void detect_folder_argument(const char* path, char* search_text) {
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
  if (!tried) return;
  FindData probe;
  FindSearch* search = find_first(search_text, &probe);
  if (g_settings.trace)
    std::printf("%5u>Got dir name? FindFirstFile(%s)=%08lX(%s)\n", TRACE_GOT_DIR, search_text,
                search ? 1ul : 0xFFFFFFFFul, search ? probe.name : "n/a");
  if (search)
    find_close(search);
  else
    bounded_format(search_text, PATH_BUFFER, "%s", path);
}

void report_not_found(const char* search_path) {
  uint32_t code = last_error();
  if (g_settings.report_no_match) {
    if (code == ERROR_INVALID_PARAMETER) code = ERROR_FILE_NOT_FOUND;
    report_path_error(search_path, code);
  }
}

bool is_dot_name(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Counts, selects and emits the entries of an open search.
void scan_entries(FindSearch* search, FindData* data, WalkBuffers* b, const char* annotation,
                  uint32_t depth, WalkTotals* totals) {
  const char* display_drive = g_settings.path_display == 1 ? "" : b->parts.drive;
  const char* display_folder = g_settings.path_display == 1 ? "" : b->parts.folder;
  WalkContext context = {b->parts.drive, b->parts.folder, g_settings.default_name_matcher,
                         nullptr, nullptr, nullptr};
  for (;;) {
    WalkEntry entry = {};
    entry.data = *data;
    entry.size = data->size;
    if (!(g_settings.hide_dot_entries == 1 && is_dot_name(data->name))) ++totals->count;
    totals->bytes += entry.size;
    bool listed = depth >= static_cast<uint32_t>(g_settings.recursion_start) &&
                  select_entry(data, entry.folder_count, &context);
    if (listed) {
      bounded_format(b->full_path, PATH_BUFFER, "%s%s%s", b->parts.drive, b->parts.folder,
                     data->name);
      entry.full_path = b->full_path;
      entry.display_drive = display_drive;
      entry.display_folder = display_folder;
      entry.annotation = annotation;
      emit_entry_row(&entry);
    }
    bool more = find_next(search, data);
    if (g_settings.trace)
      std::printf("%5u>Got next name? FindNextFile=%08lX(%s)\n", TRACE_NEXT,
                  more ? 1ul : 0xFFFFFFFFul, more ? data->name : "n/a");
    if (!more) break;
  }
  find_close(search);
}

}  // namespace

WalkTotals walk_argument(const char* path, const char* annotation, uint32_t depth) {
  WalkTotals totals = {0, 0};
  WalkBuffers* b = static_cast<WalkBuffers*>(counted_alloc_zeroed(sizeof(WalkBuffers)));
  const char* text = path;
  if (std::strstr(path, "...")) {
    if (!expand_dot_runs(path, b->expanded)) {
      report_path_error(path, ERROR_INVALID_NAME);
      counted_free(b);
      return totals;
    }
    text = b->expanded;
  } else if (std::strlen(path) > static_cast<size_t>(MAX_PATH_CHARS)) {
    report_path_error(path, ERROR_INVALID_NAME);
    counted_free(b);
    return totals;
  }

  bounded_format(b->search_text, PATH_BUFFER, "%s", text);
  if (g_settings.enter_named_folders) detect_folder_argument(text, b->search_text);

  char resolved[PATH_BUFFER];
  uint32_t length = full_path_name(b->search_text, resolved, PATH_BUFFER);
  bool is_resolved = length > 0 && length < PATH_BUFFER;
  if (is_resolved && depth == 0) {
    split_path(resolved, &b->parts);
    add_search_root(b->parts);
  }
  int display = g_settings.path_display;
  bool full_form = display == 3 || display == 4 || display == 5;
  bounded_format(b->search_path, PATH_BUFFER, "%s",
                 is_resolved && full_form ? resolved : b->search_text);
  split_path(b->search_path, &b->parts);

  FindData data;
  FindSearch* search = find_first(b->search_path, &data);
  if (g_settings.trace)
    std::printf("%5u>Begin search. FindFirstFile(%s)=%08lX(%s)\n", TRACE_BEGIN, b->search_text,
                search ? 1ul : 0xFFFFFFFFul, search ? data.name : "n/a");
  if (!search) {
    if (g_settings.recursion_depth == 0) report_not_found(b->search_path);
  } else {
    scan_entries(search, &data, b, annotation, depth, &totals);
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

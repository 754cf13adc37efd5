#include "sources/program_search.h"

#include <cstdio>
#include <cstring>

#include "cmdline/settings.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "control/memory.h"
#include "discovery/walk.h"
#include "match/wildcard.h"
#include "platform/errors.h"
#include "platform/limits.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "sources/aliases.h"

namespace {

enum TraceId : unsigned {
  TRACE_SCANNING = 700,
  TRACE_SUBKEY,
  TRACE_MATCH,
  TRACE_FOUND,
  TRACE_NO_MATCH,
};

constexpr char APP_PATHS_KEY[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths";
constexpr size_t PATH_BUFFER = MAX_PATH_CHARS + 1;

[[noreturn]] void out_of_memory() {
  print_message("Out of memory\n");
  fatal_exit();
}

// A pattern that names one entry: looked up directly, it lists what the folder's scan with it
// would list. Wildcards, paths, regular expressions and the lenient trailing dot or blank of a
// name are left to the scan.
bool names_one_entry(const PatternList* node) {
  const char* pattern = node->pattern;
  size_t length = std::strlen(pattern);
  if (node->flag || node->matcher != wildcard_match || length == 0) return false;
  if (std::strpbrk(pattern, "*?\\/:") != nullptr) return false;
  return pattern[length - 1] != '.' && pattern[length - 1] != ' ';
}

// Only the program search looks names up: it asks which file a command name would run, and the
// file system's own lookup of a name answers exactly that. Other searches keep the matcher's
// rules (case folding) by reading the folder.
bool direct_lookup_applies() {
  if (!g_settings.pattern_search_mode || g_settings.recursion_depth != 0) return false;
  for (const PatternList* node = g_settings.search_list.head; node; node = node->next)
    if (!names_one_entry(node)) return false;
  return g_settings.search_list.head != nullptr;
}

bool pattern_seen_before(const PatternList* node) {
  for (const PatternList* other = g_settings.search_list.head; other != node; other = other->next)
    if (std::strcmp(other->pattern, node->pattern) == 0) return true;
  return false;
}

// The folder's full path after its alias, without a trailing separator: the key by which a
// folder met twice is known. Empty when it cannot be resolved (the walk then reports it).
void folder_key(const char* folder, char* key) {
  char aliased[PATH_BUFFER];
  const char* text =
      apply_alias(folder, aliased, sizeof aliased) == ALIAS_APPLIED ? aliased : folder;
  uint32_t length = full_path_name(text, key, PATH_BUFFER);
  if (length == 0 || length >= PATH_BUFFER) {
    key[0] = '\0';
    return;
  }
  while (length > 3 && key[length - 1] == '\\') key[--length] = '\0';
}

bool folder_walked_before(const PatternList* base, const char* key) {
  if (!key[0]) return false;
  char other[PATH_BUFFER];
  for (const PatternList* node = g_settings.base_folder_list.head; node != base;
       node = node->next) {
    folder_key(node->pattern, other);
    if (std::strcmp(other, key) == 0) return true;
  }
  return false;
}

// Reads the default value of an open subkey into `*value`, growing it as the registry asks.
uint32_t read_default_value(RegistryKey* key, char** value, uint32_t* capacity) {
  for (;;) {
    uint32_t size = *capacity - 1;
    uint32_t status = registry_query_value(key, nullptr, nullptr, *value, &size);
    if (status == ERROR_SUCCESS) {
      (*value)[size < *capacity ? size : *capacity - 1] = '\0';
      return status;
    }
    if (status != ERROR_MORE_DATA) return status;
    uint32_t grown = size + 1 > *capacity ? size + 1 : *capacity + 1;
    void* block = counted_realloc(*value, grown);
    if (!block) out_of_memory();
    *value = static_cast<char*>(block);
    *capacity = grown;
  }
}

void unquote(char* value) {
  if (value[0] != '"') return;
  size_t length = std::strlen(value);
  std::memmove(value, value + 1, length);
  if (length > 1 && value[length - 2] == '"') value[length - 2] = '\0';
}

// Tests the subkey against the search list and lists the program at the first match.
void list_if_searched(const PatternQueue& list, const char* name, const char* value) {
  for (PatternList* node = list.head; node; node = node->next) {
    const char* text = node->flag ? value : name;
    MatchFn matcher = node->matcher ? node->matcher : wildcard_match;
    if (!matcher(text, node->pattern)) continue;
    if (g_settings.trace) {
      std::printf("%5u>%s pattern Match: (%s) (%s)\n", TRACE_MATCH, "/P:", text, node->pattern);
    }
    ++node->hits;
    if (g_settings.trace) std::printf("%5u>found App %s\n", TRACE_FOUND, value);
    // Under /R the walker would take an argument for a regular expression to search the
    // current folder with; the program's path is a path, already chosen by the search list.
    int regex_mode = g_settings.regex_mode;
    g_settings.regex_mode = 0;
    walk_argument(value, name, 0);
    g_settings.regex_mode = regex_mode;
    return;
  }
  if (g_settings.trace) std::printf("%5u>Not OK. Not in /P:. %s\n", TRACE_NO_MATCH, value);
}

void scan_subkey(const PatternQueue& list, const char* name, char** value, uint32_t* capacity) {
  char path[sizeof APP_PATHS_KEY + MAX_PATH_CHARS + 2];
  bounded_format(path, sizeof path, "%s\\%s", APP_PATHS_KEY, name);
  RegistryKey* subkey = nullptr;
  uint32_t status = registry_open_key(HKEY_LOCAL_MACHINE_ROOT, path, false, &subkey);
  if (status != ERROR_SUCCESS) {
    if (g_settings.show_hidden_errors)
      print_message("Can not get info on App Paths sub key %s: %s\n", name,
                    format_system_error(status));
    return;
  }
  status = read_default_value(subkey, value, capacity);
  if (status != ERROR_SUCCESS) {
    if (g_settings.show_hidden_errors)
      print_message("Can not get default value of App Paths sub key %s: %s\n", name,
                    format_system_error(status));
  } else if ((*value)[0]) {
    unquote(*value);
    list_if_searched(list, name, *value);
  }
  registry_close_key(subkey);
}

}  // namespace

bool walk_base_folders() {
  const PatternList* first = g_settings.base_folder_list.head;
  if (!first) return false;
  bool direct = direct_lookup_applies();
  char key[PATH_BUFFER];
  for (const PatternList* base = first; base; base = base->next) {
    folder_key(base->pattern, key);
    if (folder_walked_before(base, key)) continue;
    if (!direct) {
      walk_argument(base->pattern, nullptr, 0);
      continue;
    }
    for (const PatternList* node = g_settings.search_list.head; node; node = node->next)
      if (!pattern_seen_before(node)) walk_folder_entry(base->pattern, node->pattern);
  }
  return true;
}

void scan_app_paths(bool* searched) {
  if (!g_settings.search_list.head || !g_settings.search_app_paths) return;
  *searched = true;
  RegistryKey* key = nullptr;
  uint32_t status = registry_open_key(HKEY_LOCAL_MACHINE_ROOT, APP_PATHS_KEY, false, &key);
  if (status != ERROR_SUCCESS) {
    if (g_settings.show_hidden_errors)
      print_message("Can not get info on HKLM: %s\n", format_system_error(status));
    return;
  }
  uint32_t count = 0;
  uint32_t longest = 0;
  status = registry_query_info_key(key, &count, &longest);
  if (status != ERROR_SUCCESS) {
    if (g_settings.show_hidden_errors)
      print_message("Can not get info on registry App Paths: %s\n", format_system_error(status));
    registry_close_key(key);
    return;
  }
  if (g_settings.trace) std::printf("%5u>Scanning %u App Path sub keys\n", TRACE_SCANNING, count);
  // The walker lists each program by its path; the search list has already chosen it.
  PatternQueue list = g_settings.search_list;
  g_settings.search_list = PatternQueue();
  char* name = static_cast<char*>(counted_alloc_zeroed(longest + 1));
  uint32_t capacity = 1;
  char* value = static_cast<char*>(counted_alloc_zeroed(capacity));
  for (uint32_t index = 0; index < count; ++index) {
    uint32_t size = longest + 1;
    status = registry_enum_key(key, index, name, &size);
    if (status != ERROR_SUCCESS) {
      if (g_settings.show_hidden_errors)
        print_message("Can not get App Paths sub key %u: %s\n", index, format_system_error(status));
      continue;
    }
    if (g_settings.trace) std::printf("%5u>App Path\\%s\n", TRACE_SUBKEY, name);
    scan_subkey(list, name, &value, &capacity);
  }
  counted_free(value);
  counted_free(name);
  registry_close_key(key);
  g_settings.search_list = list;
}

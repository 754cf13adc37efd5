// The options that decide which entries are listed: attributes, pattern lists, ranges, base
// folders, the program path and the matching switches.
#include <cstring>

#include "cmdline/attribute_letters.h"
#include "cmdline/date_parse.h"
#include "cmdline/exclusion_patterns.h"
#include "cmdline/option_handlers.h"
#include "cmdline/range_parsers.h"
#include "cmdline/settings.h"
#include "control/ascii.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "control/memory.h"
#include "match/regex.h"
#include "match/wildcard.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {

// Calls `add` with a counted copy of every non-empty ";"-separated piece of `text`.
void for_each_piece(const char* text, void (*add)(const char* piece)) {
  while (*text) {
    const char* end = std::strchr(text, ';');
    if (!end) end = text + std::strlen(text);
    size_t length = static_cast<size_t>(end - text);
    if (length) {
      char* piece = static_cast<char*>(counted_alloc_zeroed(length + 1));
      std::memcpy(piece, text, length);
      add(piece);
      counted_free(piece);
    }
    text = *end ? end + 1 : end;
  }
}

void add_search_pattern(const char* piece) {
  add_search_list_pattern(piece);
}

void add_extension_pattern(const char* extension) {
  size_t length = std::strlen(extension);
  char* pattern = static_cast<char*>(counted_alloc_zeroed(length + 2));
  pattern[0] = '*';
  std::memcpy(pattern + 1, extension, length);
  append_pattern(&g_settings.search_list, pattern, 0);
  counted_free(pattern);
}

// A base folder ends in ":" or "\" or names an existing folder; anything else is reported.
void add_base_folder(const char* piece) {
  size_t length = std::strlen(piece);
  char last = piece[length - 1];
  bool folder = last == ':' || last == '\\';
  if (!folder) {
    uint32_t attributes = file_attributes(piece);
    folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  }
  if (folder)
    append_pattern(&g_settings.base_folder_list, piece, 0);
  else if (g_settings.report_bad_base)
    print_message("/B:\"%s\" does not specify a folder\n", piece);
}

// The current folder first, then every folder of PATH.
void add_program_path_folders() {
  add_base_folder(".\\");
  const char* path = environment_value("PATH");
  if (path) for_each_piece(path, add_base_folder);
}

bool is_word(const char* text, const char* word) {
  return strcasecmp_ascii(text, word) == 0;
}

// The N words of the display options, which take no value.
bool is_display_n_word(const char* after_slash) {
  static const char* const WORDS[] = {"NB", "NE", "NF", "NH", "NS", "NV"};
  for (const char* word : WORDS)
    if (is_word(after_slash, word)) return true;
  return false;
}

}  // namespace

OptionResult option_attributes(const OptionArg& option) {
  if (!option.value) {
    g_settings.excluded_attributes = 0;
    return OPTION_TAKEN;
  }
  AttributeMasks masks;
  char bad = 0;
  if (!parse_attribute_letters(option.value, &masks, &bad))
    usage_error("Illegal attribute %c\n", bad);
  g_settings.required_attributes = masks.required;
  g_settings.excluded_attributes = masks.excluded;
  g_settings.any_attributes = masks.any;
  return OPTION_TAKEN;
}

// /[!words...], /[Drange], /[Srange], /[\range]. The kind is the character after "[", read from
// the whole text since no ":" is skipped here.
OptionResult option_pattern_range(const OptionArg& option) {
  const char* rest = option.text + 3;
  switch (ascii_upper(option.text[2])) {
    case '!':
      if (add_exclusion_pattern(rest, true, 1)) open_pattern_list();
      return OPTION_TAKEN;
    case 'D':
      parse_date_range(option.text, rest);
      return OPTION_TAKEN;
    case 'S':
      if (!parse_size_range(&g_settings.size_ranges, rest))
        usage_error("Illegal size range: %s\n", option.text);
      return OPTION_TAKEN;
    case '\\':
      if (!parse_size_range(&g_settings.folder_count_ranges, rest))
        usage_error("Illegal folder size range: %s\n", option.text);
      return OPTION_TAKEN;
    default:
      illegal_argument(option.text);
  }
}

// /N:pattern, /NP:pattern and /N followed by any text that is not an N word.
OptionResult option_exclusion_name(const OptionArg& option) {
  const char* after_slash = option.text + 1;
  if (!option.value || is_display_n_word(after_slash) || is_word(after_slash, "NJ") ||
      is_word(after_slash, "ND"))
    return OPTION_NOT_MINE;
  if (starts_with_nocase(after_slash, "NP:")) {
    const char* pattern = after_slash + 3;
    size_t length = std::strlen(pattern);
    char* marked = static_cast<char*>(counted_alloc_zeroed(length + 2));
    marked[0] = '\\';
    std::memcpy(marked + 1, pattern, length);
    add_exclusion_pattern(marked, false, 1);
    counted_free(marked);
    return OPTION_TAKEN;
  }
  add_exclusion_pattern(option.value, false, 1);
  return OPTION_TAKEN;
}

// /=:pattern keeps the rows that match, /=:!pattern drops them. /= alone is a display switch.
OptionResult option_line_pattern(const OptionArg& option) {
  if (!option.value) return OPTION_NOT_MINE;
  const char* pattern = option.value;
  uint32_t kind = ENABLE;
  if (*pattern == '!') {
    kind = DISABLE;
    ++pattern;
  }
  // An empty pattern would keep (or drop) only empty rows: refused rather than silently
  // emptying the listing.
  if (!*pattern) illegal_argument(option.text);
  append_pattern(&g_settings.line_list, pattern, kind);
  return OPTION_TAKEN;
}

// /P:p1;p2..., /PathExt[:list], /Path, /PathE, /PathR. /P alone is the pause switch.
OptionResult option_search_patterns(const OptionArg& option) {
  if (!option.value) return OPTION_NOT_MINE;
  const char* after_slash = option.text + 1;
  if (is_word(after_slash, "PATH") || is_word(after_slash, "PATHE")) {
    g_settings.pattern_search_mode = true;
    g_settings.search_app_paths = is_word(after_slash, "PATH");
    add_program_path_folders();
    return OPTION_TAKEN;
  }
  if (is_word(after_slash, "PATHR")) {
    g_settings.pattern_search_mode = true;
    g_settings.search_app_paths = true;
    return OPTION_TAKEN;
  }
  if (starts_with_nocase(after_slash, "PATHEXT") &&
      (after_slash[7] == '\0' || after_slash[7] == ':')) {
    const char* list = after_slash[7] ? after_slash + 8 : environment_value("PATHEXT");
    if (list) for_each_piece(list, add_extension_pattern);
    return OPTION_TAKEN;
  }
  for_each_piece(option.value, add_search_pattern);
  return OPTION_TAKEN;
}

// /B:f1;f2... adds base folders. /B alone is the bare-listing switch.
OptionResult option_base_folders(const OptionArg& option) {
  if (!option.value) return OPTION_NOT_MINE;
  for_each_piece(option.value, add_base_folder);
  return OPTION_TAKEN;
}

// /R: regular expressions for names and line patterns; /R:* for colour patterns as well. The
// last of the two decides both matchers. The other values of /R are colour options.
OptionResult option_regex_mode(const OptionArg& option) {
  if (!option.value) {
    g_settings.regex_mode = 1;
    g_settings.default_name_matcher = regex_match;
    g_settings.default_color_matcher = wildcard_match;
    return OPTION_TAKEN;
  }
  if (std::strcmp(option.value, "*") != 0) return OPTION_NOT_MINE;
  g_settings.regex_mode = 2;
  g_settings.default_name_matcher = regex_match;
  g_settings.default_color_matcher = regex_match;
  return OPTION_TAKEN;
}

// /~ with any text after it.
OptionResult option_short_names(const OptionArg&) {
  g_settings.match_short_names = !g_settings.match_short_names;
  return OPTION_TAKEN;
}

// /* alone; a value is the FTP character option.
OptionResult option_list_all(const OptionArg& option) {
  if (option.value) return OPTION_NOT_MINE;
  g_settings.list_all_by_default = !g_settings.list_all_by_default;
  return OPTION_TAKEN;
}

// /\ alone; its values are folder-total displays.
OptionResult option_named_folders(const OptionArg& option) {
  if (option.value) return OPTION_NOT_MINE;
  g_settings.enter_named_folders = !g_settings.enter_named_folders;
  return OPTION_TAKEN;
}

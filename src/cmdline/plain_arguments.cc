#include "cmdline/plain_arguments.h"

#include <cstdint>
#include <cstring>

#include "cmdline/dispatcher.h"
#include "cmdline/exclusion_patterns.h"
#include "cmdline/settings.h"
#include "control/failure.h"
#include "control/memory.h"
#include "match/regex.h"
#include "platform/files.h"
#include "sources/ftp_url.h"

namespace {

// The plain arguments without "::" that are not well-formed regular patterns, as counted
// copies: under /R, which may come later on the command line, such an argument is itself the
// pattern of its walk.
struct IrregularArguments {
  char** texts;
  uint32_t count;
  uint32_t capacity;
};
IrregularArguments g_irregular = {nullptr, 0, 0};

void remember_irregular(const char* text) {
  if (g_irregular.count == g_irregular.capacity) {
    uint32_t grown = g_irregular.capacity ? g_irregular.capacity * 2 : 4;
    auto* texts = static_cast<char**>(counted_alloc(grown * sizeof(char*)));
    for (uint32_t i = 0; i < g_irregular.count; ++i) texts[i] = g_irregular.texts[i];
    counted_free(g_irregular.texts);
    g_irregular = {texts, g_irregular.count, grown};
  }
  g_irregular.texts[g_irregular.count++] = counted_strdup(text);
}

bool regular_pattern_valid(const char* pattern) {
  return regex_pattern_valid(pattern[0] == '^' ? pattern + 1 : pattern);
}

// The walk lists a folder argument (and "*") by its entries, not as a regular pattern.
bool walked_as_folder(const char* text) {
  if (std::strcmp(text, "*") == 0) return true;
  if (!g_settings.enter_named_folders) return false;
  size_t length = std::strlen(text);
  if (length && (text[length - 1] == ':' || text[length - 1] == '\\')) return true;
  uint32_t attributes = file_attributes(text);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

void check_plain_argument(const char* text) {
  if (g_settings.pattern_search_mode) {
    add_search_list_pattern(text);
    return;
  }
  // An FTP site takes no grep pattern, and "::" may stand in an IPv6 address.
  if (is_ftp_argument(text)) return;
  const char* grep = std::strstr(text, "::");
  if (!grep) {
    if (!regular_pattern_valid(text)) remember_irregular(text);
    return;
  }
  const char* pattern = grep + 2;
  if (*pattern == '^') ++pattern;
  if (!regex_pattern_valid(pattern)) usage_error("Invalid regular pattern: '%s'\n", text);
}

void check_regular_arguments() {
  for (uint32_t i = 0; i < g_irregular.count; ++i) {
    const char* text = g_irregular.texts[i];
    if (g_settings.regex_mode != 0 && !walked_as_folder(text))
      usage_error("Invalid regular pattern: '%s'\n", text);
  }
  for (uint32_t i = 0; i < g_irregular.count; ++i) counted_free(g_irregular.texts[i]);
  counted_free(g_irregular.texts);
  g_irregular = {nullptr, 0, 0};
}

void add_pattern_list_word(char* text) {
  add_exclusion_pattern(text, true, 1);
}

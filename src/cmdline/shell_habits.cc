#include "cmdline/shell_habits.h"

#include <cstdio>
#include <cstring>

#include "cmdline/help_tables.h"
#include "control/failure.h"
#include "platform/files.h"
#include "platform/limits.h"
#include "platform/process.h"

namespace {

// The next word of a command line (blanks separate words outside double quotes, which are
// dropped) into `word` of `size` bytes, cut to fit. Returns the position after it, or nullptr
// at the end of the line.
const char* next_word(const char* p, char* word, size_t size) {
  while (*p == ' ' || *p == '\t') ++p;
  if (!*p) return nullptr;
  size_t length = 0;
  bool quoted = false;
  for (; *p && (quoted || (*p != ' ' && *p != '\t')); ++p) {
    if (*p == '"') {
      quoted = !quoted;
    } else if (length + 1 < size) {
      word[length++] = *p;
    }
  }
  word[length] = '\0';
  return p;
}

}  // namespace

bool take_long_option(const char* text) {
  bool help = std::strcmp(text, "--help") == 0;
  if (!help && std::strcmp(text, "--version") != 0) return false;
  print_banner();
  if (help)
    for (const char* const* line = BRIEF_HELP_TABLE; *line; ++line) print_help_line(*line);
  std::fflush(nullptr);
  pause_before_exit();
  exit_process(0);
}

const char* path_hint() {
  static char hint[3 * MAX_PATH_CHARS + 64];
  char word[MAX_PATH_CHARS + 1];
  const char* p = command_line();
  // The first word is the program's own name.
  p = next_word(p, word, sizeof word);
  while (p && (p = next_word(p, word, sizeof word))) {
    // A word with a single quote could not be shown quoted for the shell.
    if (word[0] != '/' || std::strchr(word, '\'')) continue;
    if (file_attributes(word) == INVALID_FILE_ATTRIBUTES) continue;
    char windows[MAX_PATH_CHARS + 1];
    std::snprintf(windows, sizeof windows, "%s", word);
    for (char* c = windows; *c; ++c)
      if (*c == '/') *c = '\\';
    std::snprintf(hint, sizeof hint, "To list %s, write 'C:%s' or '%s'.\n", word, windows, windows);
    return hint;
  }
  return "";
}

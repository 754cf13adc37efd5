/*
 * Finds the program that a desktop entry launches by scanning its lines once and then decoding the
 * chosen Exec value in two passes. The scan tracks the current group and keeps trimmed raw values;
 * unescape_string then undoes the string escapes, and first_word applies the command-line quoting
 * to the result. That order matters, because backslash pairs shrink at each pass: four in a row in
 * the file become one in the program name.
 */
#include "platform/posix/desktop_entry.h"

#include <cstring>

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// Strips a carriage return at the end only, so a file with CRLF line ends gives the same values as
// one with LF.
std::string trimmed(const char* begin, const char* end) {
  while (begin < end && is_blank(*begin)) ++begin;
  while (end > begin && (is_blank(end[-1]) || end[-1] == '\r')) --end;
  return std::string(begin, end);
}

// The escapes of a string value: \s, \n, \t, \r and \\. Any other backslash stays, so that the
// command-line quoting below still sees it.
std::string unescape_string(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c != '\\' || i + 1 == value.size()) {
      out.push_back(c);
      continue;
    }
    char next = value[++i];
    switch (next) {
      case 's':
        out.push_back(' ');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case '\\':
        out.push_back('\\');
        break;
      default:
        out.push_back('\\');
        out.push_back(next);
    }
  }
  return out;
}

// Includes line breaks, unlike is_blank, since unescape_string can put \n and \r into the command.
bool is_word_end(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The first word of a command line; false for an unclosed quote.
bool first_word(const std::string& command, std::string* word) {
  size_t i = 0;
  while (i < command.size() && is_word_end(command[i])) ++i;
  // Quotes open and close within a word without ending it: /opt/"My App"/run yields /opt/My
  // App/run.
  bool quoted = false;
  for (; i < command.size(); ++i) {
    char c = command[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < command.size() &&
                 std::strchr("\"`$\\", command[i + 1]) != nullptr) {
        word->push_back(command[++i]);
      } else {
        word->push_back(c);
      }
      continue;
    }
    if (is_word_end(c)) break;
    if (c == '"') {
      quoted = true;
    } else if (c == '\\' && i + 1 < command.size()) {
      word->push_back(command[++i]);
    } else {
      word->push_back(c);
    }
  }
  return !quoted;
}

}  // namespace

bool desktop_entry_program(const char* text, size_t length, std::string* program) {
  program->clear();
  const char* end = text + length;
  bool in_main = false;
  bool main_seen = false;
  bool have_exec = false;
  bool hidden = false;
  std::string exec;
  for (const char* line = text; line < end;) {
    const char* stop = static_cast<const char*>(std::memchr(line, '\n', end - line));
    if (stop == nullptr) stop = end;
    const char* p = line;
    // Advances before the checks below, since each continue relies on line already pointing at the
    // next one.
    line = stop < end ? stop + 1 : end;
    while (p < stop && is_blank(*p)) ++p;
    if (p == stop || *p == '#') continue;
    if (*p == '[') {
      const char* close = static_cast<const char*>(std::memchr(p, ']', stop - p));
      std::string group = close ? std::string(p + 1, close) : std::string();
      // Only the first [Desktop Entry] group counts; the groups of actions have their own Exec.
      in_main = !main_seen && group == "Desktop Entry";
      // Updated after in_main is computed, or the first main group would rule itself out.
      main_seen = main_seen || in_main;
      continue;
    }
    if (!in_main) continue;
    const char* equals = static_cast<const char*>(std::memchr(p, '=', stop - p));
    if (equals == nullptr) continue;
    std::string key = trimmed(p, equals);
    std::string value = trimmed(equals + 1, stop);
    // The first Exec wins, even an empty one, while the last Hidden wins.
    if (key == "Exec" && !have_exec) {
      exec = value;
      have_exec = true;
    } else if (key == "Hidden") {
      hidden = value == "true";
    }
  }
  if (hidden || !have_exec) return false;
  // A local word keeps *program empty when an unclosed quote fails after some characters were
  // collected.
  std::string word;
  if (!first_word(unescape_string(exec), &word) || word.empty()) return false;
  *program = word;
  return true;
}

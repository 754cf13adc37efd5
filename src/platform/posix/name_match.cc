// Matching a directory entry name against a search pattern with the Windows wildcard rules.
// Names are bytes; a UTF-8 sequence counts as one character for "?".
#include "platform/posix/name_match.h"

#include <cstring>

namespace {

// Tokens above the byte range; a literal byte is stored folded to lower case.
constexpr uint16_t STAR = 0x100;      // any run of characters
constexpr uint16_t DOS_STAR = 0x101;  // any run that does not take the name's last dot
constexpr uint16_t DOS_QM = 0x102;    // one character, or none before a dot or at the end
constexpr uint16_t DOS_DOT = 0x103;   // a dot, or nothing at the end of the name

constexpr size_t MAX_STATES = MAX_NAME_CHARS + 2;

uint16_t fold(unsigned char c) {
  return static_cast<uint16_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

size_t character_length(const unsigned char* text) {
  if (text[0] < 0xC0) return 1;
  size_t length = 1;
  while (length < 4 && (text[length] & 0xC0) == 0x80) ++length;
  return length;
}

// Adds the states reached without taking a character: before a dot (`at_dot`) or at the end.
void close_states(const NamePattern& pattern, bool* states, bool at_dot, bool at_end) {
  for (size_t p = 0; p < pattern.length; ++p) {
    if (!states[p]) continue;
    uint16_t token = pattern.tokens[p];
    bool skip = token == STAR || token == DOS_STAR || (token == DOS_QM && (at_dot || at_end)) ||
                (token == DOS_DOT && at_end);
    if (skip) states[p + 1] = true;
  }
}

// Moves every state over the character of `length` bytes at `text`.
void step_states(const NamePattern& pattern, const bool* states, bool* next,
                 const unsigned char* text, size_t length, bool is_last_dot) {
  bool is_dot = length == 1 && text[0] == '.';
  memset(next, 0, MAX_STATES);
  for (size_t p = 0; p < pattern.length; ++p) {
    if (!states[p]) continue;
    uint16_t token = pattern.tokens[p];
    if (token == STAR || (token == DOS_STAR && !is_last_dot)) {
      next[p] = true;
    } else if ((token == DOS_QM && !is_dot) || (token == DOS_DOT && is_dot)) {
      next[p + 1] = true;
    } else if (token < STAR && p + length <= pattern.length) {
      size_t i = 0;
      while (i < length && pattern.tokens[p + i] == fold(text[i])) ++i;
      if (i == length) next[p + length] = true;
    }
  }
}

}  // namespace

bool has_wildcards(const char* text) {
  return strpbrk(text, "*?") != nullptr;
}

bool compile_name_pattern(const char* text, NamePattern* pattern) {
  size_t length = strlen(text);
  if (length > static_cast<size_t>(MAX_NAME_CHARS)) return false;
  pattern->every_name = strcmp(text, "*") == 0 || strcmp(text, "*.*") == 0;
  for (size_t i = 0; i < length; ++i) {
    char c = text[i];
    char next = text[i + 1];
    uint16_t token = fold(static_cast<unsigned char>(c));
    if (c == '?') token = DOS_QM;
    if (c == '*') token = next == '.' ? DOS_STAR : STAR;
    if (c == '.' && (next == '?' || next == '*' || next == '\0')) token = DOS_DOT;
    pattern->tokens[i] = token;
  }
  pattern->length = length;
  return true;
}

bool name_matches(const NamePattern& pattern, const char* name) {
  if (pattern.every_name) return true;
  bool first[MAX_STATES] = {};
  bool second[MAX_STATES];
  bool* states = first;
  bool* next = second;
  const unsigned char* text = reinterpret_cast<const unsigned char*>(name);
  const unsigned char* last_dot = reinterpret_cast<const unsigned char*>(strrchr(name, '.'));
  states[0] = true;
  while (*text != '\0') {
    close_states(pattern, states, *text == '.', false);
    size_t length = character_length(text);
    step_states(pattern, states, next, text, length, text == last_dot);
    bool* swap = states;
    states = next;
    next = swap;
    text += length;
  }
  close_states(pattern, states, false, true);
  return states[pattern.length];
}

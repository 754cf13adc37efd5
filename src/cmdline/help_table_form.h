// Compile-time checks of the form of a help table: option lines with the switch in a column of
// 12 characters, continuation lines as sentences indented by 12 blanks or as letter tables (a
// label word or 13 blanks, then one or two cells, the second from column 34), the switch keys in
// a given order.
#pragma once

#include "cmdline/help_keys.h"

namespace help_form {

constexpr unsigned long length_of(const char* text) {
  unsigned long length = 0;
  while (text[length]) ++length;
  return length;
}

constexpr bool same_text(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

constexpr bool blanks(const char* line, unsigned long from, unsigned long to) {
  for (unsigned long i = from; i < to; ++i)
    if (line[i] != ' ') return false;
  return true;
}

// An option line: the switch, blanks to column 12 and the description, or a longer switch, one
// blank and the description.
constexpr bool option_line_well_formed(const char* line) {
  unsigned long length = length_of(line);
  if (length > 12 && line[11] == ' ' && line[12] != ' ') return true;
  unsigned long blank = 0;
  while (blank < length && line[blank] != ' ') ++blank;
  return blank >= 12 && blank + 1 < length && line[blank + 1] != ' ';
}

// A continuation line: a sentence after 12 blanks, or a letter table row.
constexpr bool continuation_well_formed(const char* line) {
  const char* const LABELS[] = {"attributes", "compression", "displaytype", "format",
                                "multiple",   "order",       "summary",     "type"};
  unsigned long length = length_of(line);
  if (length > 12 && blanks(line, 0, 12) && line[12] != ' ') return true;
  if (length <= 13 || line[13] == ' ') return false;
  unsigned long label = 0;
  while (line[label] != ' ') ++label;
  bool labelled = label == 0;
  for (const char* word : LABELS) {
    if (length_of(word) == label) {
      bool same = true;
      for (unsigned long i = 0; i < label; ++i) same = same && word[i] == line[i];
      labelled = labelled || same;
    }
  }
  if (!labelled || !blanks(line, label, 13)) return false;
  return length <= 34 || (line[33] == ' ' && line[34] != ' ');
}

// Lines `first` to `end` - 1 of `table` are entries whose option lines have the switch keys
// `keys` in order; the line `empty_at` is the one empty line allowed among them.
constexpr bool help_entries_follow(const char* const* table, int first, int end, int empty_at,
                                   const char* const* keys, unsigned long key_count) {
  unsigned long option = 0;
  for (int i = first; i < end; ++i) {
    const char* line = table[i];
    if (line == nullptr) return false;
    if (line[0] == '/') {
      if (option >= key_count) return false;
      const char* key = keys[option++];
      if (!switch_key_is(line, key, length_of(key), false) || !option_line_well_formed(line))
        return false;
    } else if (i == empty_at ? line[0] != '\0' : !continuation_well_formed(line)) {
      return false;
    }
  }
  return option == key_count && table[end] == nullptr;
}

}  // namespace help_form

using help_form::help_entries_follow;
using help_form::same_text;

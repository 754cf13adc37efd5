// Feeds add_exclusion_pattern any word (the first byte says whether a /[! list is open) and
// checks that the argument stays as it was, that the pattern is a piece of it, and that an
// open list closes exactly at a "]".
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cmdline/exclusion_patterns.h"
#include "cmdline/settings.h"
#include "control/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  bool list_open = data[0] & 1;
  std::string word(reinterpret_cast<const char*>(data + 1), size - 1);
  word = word.substr(0, word.find('\0'));
  std::string argument = word;

  bool still_open = add_exclusion_pattern(argument.c_str(), list_open, 1);
  if (argument != word) std::abort();
  bool has_close = word.find(']') != std::string::npos;
  if (still_open != (list_open && !has_close)) std::abort();
  for (PatternList* node = g_settings.exclusion_list.head; node;) {
    if (!*node->pattern || word.find(node->pattern) == std::string::npos) std::abort();
    if (list_open && std::strchr(node->pattern, ']')) std::abort();
    PatternList* next = node->next;
    counted_free(node->pattern);
    counted_free(node);
    node = next;
  }
  g_settings.exclusion_list = PatternQueue();
  return 0;
}

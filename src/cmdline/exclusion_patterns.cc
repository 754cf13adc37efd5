/*
 * Turns argument words into nodes of the two pattern queues in the settings; both entry points
 * reduce a leading backslash to the node's flag and append through one helper, so patterns keep
 * the order in which they were given.
 */
#include "cmdline/exclusion_patterns.h"

#include <cstring>

#include "cmdline/settings.h"
#include "control/memory.h"

PatternList* append_pattern(PatternQueue* queue, const char* text, unsigned flag) {
  PatternList* node = static_cast<PatternList*>(counted_alloc_zeroed(sizeof(PatternList)));
  node->pattern = counted_strdup(text);
  node->flag = flag;
  // A null tail means an empty queue, so the first node also becomes the head; the zeroed
  // allocation already ends the list.
  if (queue->tail)
    queue->tail->next = node;
  else
    queue->head = node;
  queue->tail = node;
  return node;
}

void add_search_list_pattern(const char* pattern) {
  unsigned path_matters = pattern[0] == '\\' ? 1 : 0;
  if (path_matters && !pattern[1]) return;
  append_pattern(&g_settings.search_list, pattern + path_matters, path_matters);
}

bool add_exclusion_pattern(const char* argument, bool list_open, int pass) {
  const char* close = list_open ? std::strchr(argument, ']') : nullptr;
  if (close) list_open = false;
  // The bracket is looked for before this return, so the list closes in every pass.
  if (pass != 1) return list_open;
  // The word is cut in a copy, so that the argument keeps its closing bracket for later passes.
  size_t length = close ? static_cast<size_t>(close - argument) : std::strlen(argument);
  char* copy = static_cast<char*>(counted_alloc_zeroed(length + 1));
  std::memcpy(copy, argument, length);
  char* word = copy;
  unsigned path_matters = 0;
  if (*word == '\\') {
    path_matters = 1;
    ++word;
    --length;
  }
  while (length && word[length - 1] == ' ') word[--length] = '\0';
  // Needing two characters keeps a lone quote from counting as both ends; \"a b" followed by a
  // blank goes from length 7 to 6, 5 and then 3, leaving a b.
  if (length >= 2 && word[0] == '"' && word[length - 1] == '"') {
    word[--length] = '\0';
    ++word;
    --length;
  }
  if (length) append_pattern(&g_settings.exclusion_list, word, path_matters);
  // Free the start of the copy, since word may have moved past it.
  counted_free(copy);
  return list_open;
}

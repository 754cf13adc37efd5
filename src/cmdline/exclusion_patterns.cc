#include "cmdline/exclusion_patterns.h"

#include <cstring>

#include "cmdline/settings.h"
#include "control/memory.h"

PatternList* append_pattern(PatternQueue* queue, const char* text, unsigned flag) {
  PatternList* node = static_cast<PatternList*>(counted_alloc_zeroed(sizeof(PatternList)));
  node->pattern = counted_strdup(text);
  node->flag = flag;
  if (queue->tail)
    queue->tail->next = node;
  else
    queue->head = node;
  queue->tail = node;
  return node;
}

bool add_exclusion_pattern(char* argument, bool list_open, int pass) {
  // The argument is read again in later passes, so its closing bracket must stay in place:
  // the word is cut in a copy.
  char* copy = counted_strdup(argument);
  char* word = copy;
  if (list_open) {
    if (char* close = std::strchr(word, ']')) {
      *close = '\0';
      list_open = false;
    }
  }
  if (pass != 1) {
    counted_free(copy);
    return list_open;
  }
  unsigned path_matters = 0;
  if (*word == '\\') {
    path_matters = 1;
    ++word;
  }
  size_t length = std::strlen(word);
  while (length && word[length - 1] == ' ') word[--length] = '\0';
  if (length >= 2 && word[0] == '"' && word[length - 1] == '"') {
    word[length - 1] = '\0';
    ++word;
  }
  append_pattern(&g_settings.exclusion_list, word, path_matters);
  counted_free(copy);
  return list_open;
}

// Words of the exclusion list (/N:, /NP: and the /[! pattern list), and the appending of
// pattern nodes to any of the pattern lists.
#pragma once

struct PatternQueue;
struct PatternList;

// Adds `word` to the exclusion list. With `list_open` set, a "]" in the word ends the word and
// clears the flag. Outside pass 1 nothing more is done. In pass 1 a leading backslash makes the
// path matter (the node's flag), trailing blanks and then a pair of surrounding double quotes
// are removed, and the rest becomes a new node at the end of the list; a word left empty adds
// nothing. The word itself is never changed: later passes read the argument again. Returns the
// new open-list flag.
bool add_exclusion_pattern(const char* word, bool list_open, int pass);

// Adds `pattern` to the search list (/P: and the plain arguments of the program search). A
// leading backslash makes the path matter: it is removed and the node's flag is set, so that
// the pattern is tested with the entry's full path. A pattern of a lone backslash adds nothing.
void add_search_list_pattern(const char* pattern);

// Appends a counted copy of `text` as a new node at the end of `queue`; returns the node.
PatternList* append_pattern(PatternQueue* queue, const char* text, unsigned flag);

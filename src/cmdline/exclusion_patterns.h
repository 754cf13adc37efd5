// Words of the exclusion list (/N:, /NP: and the /[! pattern list).
#pragma once

// Adds `word` to the exclusion list in pass 1: a leading backslash makes the path matter,
// trailing blanks and surrounding double quotes are removed. With `list_open` set, a "]" in the
// word ends the word and closes the list. Returns the new open-list flag.
bool add_exclusion_pattern(char* word, bool list_open, int pass);

// Appends a counted copy of `text` as a new node at the end of `queue`.
struct PatternQueue;
struct PatternList* append_pattern(PatternQueue* queue, const char* text, unsigned flag);

// Plain (non-option) arguments in passes 1 and 2.
#pragma once

// Pass 1: a "::" pattern is checked (a bad one ends the run); in pattern-search mode the text
// joins the search list.
void check_plain_argument(const char* text);
// A word of an open /[! list (pass 1 adds it to the exclusion list).
void add_pattern_list_word(char* text);

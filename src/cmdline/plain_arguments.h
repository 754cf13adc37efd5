// Plain (non-option) arguments in passes 1 and 2.
#pragma once

// Pass 1: a "::" pattern is checked (a bad one ends the run); in pattern-search mode the text
// joins the search list.
void check_plain_argument(const char* text);
// After pass 1: under /R or /R:* a plain argument that is walked as a regular pattern (not a
// folder, not "*") and is not well formed ends the run through the usage error "Invalid
// regular pattern: '%s'\n". Releases what pass 1 remembered for the check.
void check_regular_arguments();
// A word of an open /[! list (pass 1 adds it to the exclusion list).
void add_pattern_list_word(char* text);
